#pragma once
// A small ESC/POS printer for the layout tests: it replays the bytes a print would send and
// tells where each printed character lands on the paper, as a printer with the usual fonts
// lays it out (font A 12 dots wide, font B 9, times the width multiplier; a line as wide as the
// columns of font A). It knows the commands the component sends for text; any other command
// is a failure of the test, so nothing passes unnoticed.
#include <QByteArray>
#include <QString>

#include <vector>

namespace escpos_teste {

constexpr int kPontosFonteA = 12;
constexpr int kPontosFonteB = 9;

struct Glifo {
    QByteArray bytes; // the character's bytes (one, or a UTF-8 sequence)
    int x0 = 0;       // first dot
    int x1 = 0;       // one past the last dot
    bool fonteB = false;
    int largura = 1; // width multiplier
};

struct Linha {
    std::vector<Glifo> glifos;
    int Fim() const { return glifos.empty() ? 0 : glifos.back().x1; }
    int Inicio() const { return glifos.empty() ? 0 : glifos.front().x0; }
    // The printed characters, blanks included.
    QByteArray Texto() const {
        QByteArray t;
        for (const Glifo& g : glifos)
            t += g.bytes;
        return t;
    }
};

struct Impressao {
    std::vector<Linha> linhas;
    QString erro; // a command the interpreter does not know, or a character past the paper
};

class Interprete {
public:
    Interprete(int colunas, bool utf8) : papel_(colunas * kPontosFonteA), utf8_(utf8) {}

    int Papel() const { return papel_; }

    Impressao Imprimir(const QByteArray& bytes) {
        Impressao r;
        r.linhas.emplace_back();
        int x = 0;
        for (qsizetype i = 0; i < bytes.size() && r.erro.isEmpty();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x0A) {
                r.linhas.emplace_back();
                x = 0;
                ++i;
            } else if (b == 0x1B || b == 0x1D) {
                i = Comando(bytes, i, r.erro);
            } else if (b < 0x20) {
                r.erro = QStringLiteral("control byte %1 at %2").arg(b).arg(i);
            } else {
                qsizetype n = 1;
                while (utf8_ && i + n < bytes.size() &&
                       (static_cast<unsigned char>(bytes[i + n]) & 0xC0) == 0x80)
                    ++n;
                const int w = (fonteB_ ? kPontosFonteB : kPontosFonteA) * Multiplicador();
                if (x + w > papel_)
                    r.erro = QStringLiteral("character at dot %1 to %2 past the paper's %3 dots")
                                 .arg(x)
                                 .arg(x + w)
                                 .arg(papel_);
                r.linhas.back().glifos.push_back(
                    {bytes.mid(i, n), x, x + w, fonteB_, Multiplicador()});
                x += w;
                i += n;
            }
        }
        if (r.linhas.back().glifos.empty())
            r.linhas.pop_back();
        return r;
    }

private:
    int Multiplicador() const { return std::max(larguraGs_, duplaEsc_ ? 2 : 1); }

    qsizetype Comando(const QByteArray& b, qsizetype i, QString& erro) {
        const auto at = [&](qsizetype k) {
            return k < b.size() ? static_cast<unsigned char>(b[k]) : 0;
        };
        const unsigned char c = at(i);
        const unsigned char f = at(i + 1);
        if (c == 0x1B) {
            switch (f) {
            case '@':
                fonteB_ = duplaEsc_ = false;
                larguraGs_ = 1;
                return i + 2;
            case '2':
                return i + 2;
            case '!':
                fonteB_ = at(i + 2) & 0x01;
                duplaEsc_ = at(i + 2) & 0x20;
                return i + 3;
            case 'M':
                fonteB_ = at(i + 2) & 0x01;
                return i + 3;
            case 'E':
            case '-':
            case 't':
            case '3':
                return i + 3;
            case 'a':
                if (at(i + 2) != 0)
                    erro = QStringLiteral("the printer's own alignment would move the text");
                return i + 3;
            }
        } else {
            switch (f) {
            case '!':
                larguraGs_ = (at(i + 2) >> 4) + 1;
                return i + 3;
            case 'B':
            case 'V':
            case 'w':
            case 'h':
            case 'H':
                return i + 3;
            case 'k':
                return i + 4 + at(i + 3); // function B: m, n and n bytes of data
            }
        }
        erro = QStringLiteral("unknown command %1 %2 at %3").arg(c, 2, 16).arg(f, 2, 16).arg(i);
        return b.size();
    }

    const int papel_;
    const bool utf8_;
    bool fonteB_ = false;
    bool duplaEsc_ = false;
    int larguraGs_ = 1;
};

} // namespace escpos_teste
