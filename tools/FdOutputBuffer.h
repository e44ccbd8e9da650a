// SPDX-License-Identifier: MIT
// A stream buffer over a file descriptor that remembers why its first write
// failed, so that a full disk or a closed pipe is reported with its reason.
#pragma once

#include <array>
#include <streambuf>

class FdOutputBuffer : public std::streambuf {
  public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // The errno of the first write that failed; 0 while every write worked.
    int Error() const { return m_error; }

  protected:
    int_type overflow(int_type ch) override;
    int sync() override;

  private:
    bool Drain();

    int m_fd;
    int m_error = 0;
    std::array<char, 1 << 16> m_buffer{};
};
