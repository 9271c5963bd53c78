/*
 * Two stream buffers that can be stacked: the converting one passes re-encoded bytes to a target
 * buffer, and the descriptor one hands its bytes to ::write. Both collect characters in a fixed
 * array and empty it in overflow, sync and their destructor. The first failure is kept for good,
 * so later flushes fail without trying again. The converter holds a reference to its target and
 * still writes to it while being destroyed, so the target must outlive it.
 */
#include "cli/text_io.h"

#include "model/utf8.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace varelto::cli {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

} // namespace

FdOutputBuffer::FdOutputBuffer(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {
    setp(buffer_.get(), buffer_.get() + kBufferSize);
}

FdOutputBuffer::~FdOutputBuffer() {
    drain();
}

bool FdOutputBuffer::drain() {
    const char* at = pbase();
    const char* const end = pptr();
    // A write may take only part of the bytes, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (error_ == 0 && at < end) {
        const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(end - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            break;
        }
        at += n;
    }
    // The array is emptied after a failure too, dropping what was not written, so overflow and
    // later output find a valid put area.
    setp(buffer_.get(), buffer_.get() + kBufferSize);
    return error_ == 0;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int FdOutputBuffer::sync() {
    return drain() ? 0 : -1;
}

CharsetOutputBuffer::CharsetOutputBuffer(std::streambuf& target, const std::string& codeset)
    : target_(target), cd_(iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8")),
      buffer_(new char[kBufferSize]) {
    if (cd_ == kNoConversion) cd_ = iconv_open(codeset.c_str(), "UTF-8");
    setp(buffer_.get(), buffer_.get() + kBufferSize);
}

CharsetOutputBuffer::~CharsetOutputBuffer() {
    convert(true);
    if (cd_ != kNoConversion) iconv_close(cd_);
}

bool CharsetOutputBuffer::convert(bool final) {
    char* in = pbase();
    std::size_t inLeft = static_cast<std::size_t>(pptr() - pbase());
    char converted[4 * 1024];
    while (inLeft > 0 && !failed_) {
        std::size_t done = 0;
        if (cd_ == kNoConversion) {
            done = inLeft; // an unknown codeset: the UTF-8 goes out as it is
            failed_ = target_.sputn(in, static_cast<std::streamsize>(done)) !=
                      static_cast<std::streamsize>(done);
            in += done;
            inLeft = 0;
            break;
        }
        char* out = converted;
        std::size_t outLeft = sizeof converted;
        const std::size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
        // Saved before sputn, which may reach a system call that changes errno.
        const int why = errno;
        const auto produced = static_cast<std::streamsize>(out - converted);
        if (target_.sputn(converted, produced) != produced) failed_ = true;
        if (rc != static_cast<std::size_t>(-1) || why == E2BIG) continue;
        // With the first two bytes of "€" (E2 82) at the end, the loop stops here and they wait
        // for AC. In the destructor nothing more can come, so they become one '?'.
        if (why == EINVAL && !final) break; // the rest of the sequence is still to come
        // A character the codeset lacks, or a broken sequence: one '?' in its place.
        const std::size_t skip =
            std::min(inLeft, utf8::sequenceLength(static_cast<unsigned char>(*in)));
        in += skip;
        inLeft -= skip;
        if (target_.sputc('?') == traits_type::eof()) failed_ = true;
    }
    // Keep the incomplete sequence at the buffer's start.
    for (std::size_t i = 0; i < inLeft; ++i)
        buffer_[i] = in[i];
    setp(buffer_.get(), buffer_.get() + kBufferSize);
    // The put pointer moves past the kept bytes, so the next characters complete the sequence.
    pbump(static_cast<int>(failed_ ? 0 : inLeft));
    return !failed_;
}

CharsetOutputBuffer::int_type CharsetOutputBuffer::overflow(int_type c) {
    if (!convert(false)) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int CharsetOutputBuffer::sync() {
    if (!convert(false)) return -1;
    return target_.pubsync();
}

} // namespace varelto::cli
