#pragma once
// The exceptions that event handlers raise. None of them is caught on the way up: the
// window's one dispatch point shows the message in the error box and the program goes on.
//
//   throw DivisionByZeroError("Floating point division by zero");  // box: "...division by zero."

#include <stdexcept>
#include <string>

namespace varelto {

class HandlerError : public std::runtime_error {
  public:
    explicit HandlerError(const std::string& message) : std::runtime_error(message) {}
};

// A typed text that is not a number.
class NotANumberError : public HandlerError {
  public:
    using HandlerError::HandlerError;
};

class ArithmeticError : public HandlerError {
  public:
    using HandlerError::HandlerError;
};
class OverflowError : public ArithmeticError {
  public:
    using ArithmeticError::ArithmeticError;
};
class DivisionByZeroError : public ArithmeticError {
  public:
    using ArithmeticError::ArithmeticError;
};
class InvalidOperationError : public ArithmeticError {
  public:
    using ArithmeticError::ArithmeticError;
};

// No printer to print on.
class NoPrinterError : public HandlerError {
  public:
    using HandlerError::HandlerError;
};

} // namespace varelto
