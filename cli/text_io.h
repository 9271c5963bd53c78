#pragma once
// The command's edges: standard output as a stream that remembers why a write failed, and the
// conversion between the UTF-8 used inside and the character set of the user's locale.
//
//   ISO-8859-1 locale:  argument "caf\xE9" -> "café" inside -> "caf\xE9" on the terminal

#include <iconv.h>
#include <memory>
#include <streambuf>
#include <string>

namespace varelto::cli {

// Writes to a file descriptor through a buffer. After a failed write every later write fails
// too, and error() tells why (ENOSPC, EPIPE, ...).
class FdOutputBuffer : public std::streambuf {
  public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    int error() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool drain();

    int fd_;
    int error_ = 0;
    // Left unfilled: a page of it costs a fault only once something is written there.
    std::unique_ptr<char[]> buffer_;
};

// Converts UTF-8 put into it to `codeset` and passes the result on to `target`. Characters
// the codeset lacks are transliterated where the system knows how ("€" -> "EUR"), else "?".
class CharsetOutputBuffer : public std::streambuf {
  public:
    CharsetOutputBuffer(std::streambuf& target, const std::string& codeset);
    ~CharsetOutputBuffer() override;
    CharsetOutputBuffer(const CharsetOutputBuffer&) = delete;
    CharsetOutputBuffer& operator=(const CharsetOutputBuffer&) = delete;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    // Converts what the buffer holds; an incomplete sequence at its end waits for the rest
    // unless `final`.
    bool convert(bool final);

    std::streambuf& target_;
    iconv_t cd_;
    bool failed_ = false;
    std::unique_ptr<char[]> buffer_;
};

} // namespace varelto::cli
