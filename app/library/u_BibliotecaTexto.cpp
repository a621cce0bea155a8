#include "app/library/u_BibliotecaTexto.h"

#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_regional.h"

#include <algorithm>

QString TextoEntre(const QString& texto, const QString& abre, const QString& fecha) {
    // An empty mark is found nowhere.
    const qsizetype inicio = abre.isEmpty() ? -1 : texto.indexOf(abre);
    const QString resto = inicio < 0 ? texto : texto.mid(inicio + abre.size());
    const qsizetype fim = fecha.isEmpty() ? -1 : resto.indexOf(fecha);
    return fim < 0 ? resto : resto.left(fim);
}

QStringList TabelasDoSQL(const QString& sql) {
    QString trecho = TextoEntre(sql.toUpper(), QStringLiteral("FROM"), QStringLiteral("WHERE"));
    for (const char* palavra : {"inner ", " left ", " join ", " on ", "=", "<>"})
        trecho.replace(QLatin1String(palavra), QStringLiteral(" "), Qt::CaseInsensitive);

    QStringList tabelas;
    QString palavra;
    auto guarda = [&] {
        if (!palavra.isEmpty() && !palavra.contains(u'.'))
            tabelas.append(palavra);
        palavra.clear();
    };
    // Blanks and control characters separate the words.
    for (QChar c : trecho) {
        if (c.unicode() <= u' ')
            guarda();
        else
            palavra.append(c);
    }
    guarda();
    std::sort(tabelas.begin(), tabelas.end());
    tabelas.erase(std::unique(tabelas.begin(), tabelas.end()), tabelas.end());
    return tabelas;
}

QString LiteralSQL(const QString& texto) {
    QString dobrado = texto;
    dobrado.replace(u'\'', QStringLiteral("''"));
    return u'\'' + dobrado + u'\'';
}

bool EhData(const QString& texto, TDateTime* data) {
    const TFormatoRegional& formato = FormatoRegionalAtual();
    TDateTime valor = 0;
    TDateTime comHora = 0;
    // The conversion also takes a date with a time, or a time alone. A date alone is the text
    // that still converts with a time put after it: a text holding a time already, or being
    // one, does not take a second.
    if (!TentarConverterTextoParaDataHora(texto, formato, valor) ||
        !TentarConverterTextoParaDataHora(texto + QStringLiteral(" 1"), formato, comHora))
        return false;
    if (data)
        *data = valor;
    return true;
}

bool EhNumero(const QString& texto) {
    try {
        ConverterTextoParaNumero(texto, FormatoRegionalAtual());
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}
