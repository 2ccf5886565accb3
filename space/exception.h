// The program's exception class: a message and whether the exception owns
// it.  Created on the heap and thrown as a pointer; whoever catches it
// deletes it.
#pragma once

#include <cstdlib>
#include <cstring>

namespace orvex {

class CException {
 public:
  explicit CException(const char* message) : message_(message), ownsMessage_(false) {}
  CException(char* message, bool ownsMessage) : message_(message), ownsMessage_(ownsMessage) {}
  virtual ~CException() {
    if (ownsMessage_ && message_) std::free(const_cast<char*>(message_));
  }
  CException(const CException&) = delete;
  CException& operator=(const CException&) = delete;

  const char* GetErrorText() const { return message_; }

 private:
  const char* message_;
  bool ownsMessage_;
};

}  // namespace orvex
