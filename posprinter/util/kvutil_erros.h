#pragma once
// The conversion error of the platform: raised when a text is not a number, a date or
// hexadecimal digits. Routines that must not raise catch it and return their default.
#include "posprinter/util/kvexception.h"

class EConvertError : public Exception {
public:
    using Exception::Exception;
};
