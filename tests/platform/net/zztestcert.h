#pragma once
// A throw-away certificate authority and a server certificate for 127.0.0.1 and localhost,
// made when the test runs so their dates always hold.
#include <QString>

struct TestCertificates {
    QString caFile;
    QString certFile;
    QString keyFile;
};

// Writes ca.pem, server.pem and server.key into `folder`.
TestCertificates MakeTestCertificates(const QString& folder);
