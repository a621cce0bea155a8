#pragma once
// The exceptions of the NF-e components. Their message passes through TextoNativo, as every
// message of the NF-e library does.
#include "posprinter/kvexception.h"
#include "posprinter/kvutil_texto.h"

class EKvDFeException : public Exception {
public:
    explicit EKvDFeException(const QString& Msg) : Exception(TextoNativo(Msg)) {}
};

class EKvNFeException : public EKvDFeException {
public:
    using EKvDFeException::EKvDFeException;
};
