#pragma once
// What a failed network call tells the shop's staff: first a Brazilian Portuguese sentence
// that says what failed and what to check, then, on a line of its own, libcurl's technical
// text for whoever gives support.
#include <QString>

// The sentence for a libcurl result code of a call to `url` ("http://host:7002/...",
// "smtp://host:587"); the server is named by its host and port.
QString netFailureAdvice(int curlCode, const QString& url);

// The sentence, then "Detalhe técnico: " and the technical text (the sentence alone when
// there is none).
QString netFailureText(const QString& advice, const QString& technical);
