#pragma once
// The exceptions that event handlers raise. None of them is caught on the way up: the
// window's one dispatch point shows the message in the error box and the program goes on.
//
//   throw EZeroDivide("Floating point division by zero");  // box: "...division by zero."

#include <stdexcept>
#include <string>

namespace varelto {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A typed text that is not a number.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

class EMathError : public Exception {
  public:
    using Exception::Exception;
};
class EOverflow : public EMathError {
  public:
    using EMathError::EMathError;
};
class EZeroDivide : public EMathError {
  public:
    using EMathError::EMathError;
};
class EInvalidOp : public EMathError {
  public:
    using EMathError::EMathError;
};

// No printer to print on.
class EPrinter : public Exception {
  public:
    using Exception::Exception;
};

} // namespace varelto
