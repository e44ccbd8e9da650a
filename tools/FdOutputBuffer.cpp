// SPDX-License-Identifier: MIT
// The buffered writes of FdOutputBuffer, with short writes and interrupted
// calls retried.
#include "tools/FdOutputBuffer.h"

#include <unistd.h>

#include <cerrno>

FdOutputBuffer::FdOutputBuffer(int fd) : m_fd(fd) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

FdOutputBuffer::~FdOutputBuffer() {
    Drain();
}

bool FdOutputBuffer::Drain() {
    if (m_error != 0) {
        // Once a write has failed nothing more is written: the output would
        // have a hole in it.
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return false;
    }
    const char* next = pbase();
    const char* const end = pptr();
    while (next < end) {
        const ssize_t n = ::write(m_fd, next, static_cast<std::size_t>(end - next));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : EIO;
            break;
        }
        next += n;
    }
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type ch) {
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int FdOutputBuffer::sync() {
    return Drain() ? 0 : -1;
}
