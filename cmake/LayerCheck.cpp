// SPDX-License-Identifier: MIT
// The program each core library is linked into whole, with only the
// libraries below it, so that a call to a folder above fails to link.
int main() {
    return 0;
}
