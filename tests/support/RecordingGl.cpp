// SPDX-License-Identifier: MIT
// Comparison and printing of recorded GL calls.
#include "support/RecordingGl.h"

#include <cstring>
#include <ostream>

// Equality covers the op, the mode and both whole argument arrays, including slots the op does not
// use, so those must hold the same filler on both sides. Comparing bytes makes 0 and -0 differ and
// lets a NaN match itself. Printing shows just the arguments that belong to the op.
bool GlCall::operator==(const GlCall& o) const {
    return op == o.op && mode == o.mode && std::memcmp(f, o.f, sizeof f) == 0 &&
           std::memcmp(i, o.i, sizeof i) == 0;
}

std::ostream& operator<<(std::ostream& os, const GlCall& c) {
    // Indexed by the value of Op, so the order must follow the enum: Rectf is 5 and finds
    // "glRectf".
    static const char* const names[] = {"glClear",        "glColor3f", "glBegin",  "glEnd",
                                        "glVertex2f",     "glRectf",   "glFlush",  "glViewport",
                                        "glLoadIdentity", "glScissor", "glEnable", "glDisable"};
    const auto flags = os.flags();
    // Nine significant digits tell any two floats apart; 0.1f prints as 0.100000001.
    const auto prec = os.precision(9);
    os << names[static_cast<int>(c.op)] << "(";
    switch (c.op) {
    case GlCall::Op::Clear:
    case GlCall::Op::Begin:
    case GlCall::Op::Enable:
    case GlCall::Op::Disable:
        os << "0x" << std::hex << c.mode;
        break;
    case GlCall::Op::Color3f:
        os << c.f[0] << ", " << c.f[1] << ", " << c.f[2];
        break;
    case GlCall::Op::Vertex2f:
        os << c.f[0] << ", " << c.f[1];
        break;
    case GlCall::Op::Rectf:
        os << c.f[0] << ", " << c.f[1] << ", " << c.f[2] << ", " << c.f[3];
        break;
    case GlCall::Op::Viewport:
    case GlCall::Op::Scissor:
        os << c.i[0] << ", " << c.i[1] << ", " << c.i[2] << ", " << c.i[3];
        break;
    default:
        break;
    }
    // Without this, hex would stick to the caller's stream and change later numbers.
    os.flags(flags);
    os.precision(prec);
    return os << ")";
}
