#pragma once
// The bitmap fixtures of the image tests (written by fixtures/gerar_bitmaps.py) and the
// message of an expected error.
#include "posprinter/util/kvexception.h"
#include "tests/posprinter/test_golden.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

inline const QString kFixtures = PastaDoFonte(__FILE__) + QStringLiteral("/fixtures/");

inline QByteArray Fixture(const char* nome) {
    QFile f(kFixtures + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// The message of the error the call raises; empty when it raises none.
inline QString MensagemDeErro(const std::function<void()>& chamada) {
    try {
        chamada();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}
