// Base64 as the connection settings file and the printer's "<bmp>" blocks store it: any text
// decodes, any bytes come back from their encoding, and a text the printer takes for Base64
// decodes as Qt's independent decoder reads it.
#include "posprinter/util/kvutil_base64.h"
#include "posprinter/util/kvutil_testes.h"
#include "tests/fuzz/common/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = EntradaFuzz(data, size);
    const QByteArray decodificados = Base64Decodifica(bytes);
    Exigir(decodificados.size() <= bytes.size() * 3 / 4, "a decodificação cresceu");
    const QByteArray codificados = Base64Codifica(bytes);
    Exigir(codificados.size() == (bytes.size() + 2) / 3 * 4, "a codificação tem outro tamanho");
    Exigir(Base64Decodifica(codificados) == bytes, "os bytes não voltam da sua codificação");
    Exigir(bytes.isEmpty() || EhBase64(QString::fromLatin1(codificados)),
           "a codificação não parece Base64");
    if (EhBase64(QString::fromLatin1(bytes))) {
        Exigir(decodificados == QByteArray::fromBase64(bytes), "outra leitura que a do Qt");
        Exigir(Base64Codifica(decodificados).size() == bytes.size(),
               "o texto Base64 não volta ao seu tamanho");
    }
    return 0;
}
