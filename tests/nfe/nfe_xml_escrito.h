#pragma once
// Writing the fixtures' XML: elements one after the other, values escaped as the layout
// writes them.
#include <QString>

#include <functional>

namespace EscritaXml {

inline QString Escapar(const QString& valor) {
    QString r = valor;
    r.replace(u'&', QStringLiteral("&amp;"));
    r.replace(u'<', QStringLiteral("&lt;"));
    r.replace(u'>', QStringLiteral("&gt;"));
    return r;
}

// Writes elements one after the other, each followed by the chosen line break.
class Xml {
public:
    explicit Xml(QString quebra) : quebra_(std::move(quebra)) {}

    Xml& c(const QString& tag, const QString& valor) {
        texto_ += u'<' + tag + u'>' + Escapar(valor) + QStringLiteral("</") + tag + u'>' + quebra_;
        return *this;
    }
    // Verbatim content (a CDATA section).
    Xml& cru(const QString& tag, const QString& valor) {
        texto_ += u'<' + tag + u'>' + valor + QStringLiteral("</") + tag + u'>' + quebra_;
        return *this;
    }
    Xml& g(const QString& tag, const std::function<void()>& conteudo,
           const QString& atributos = QString()) {
        texto_ +=
            u'<' + tag + (atributos.isEmpty() ? QString() : u' ' + atributos) + u'>' + quebra_;
        conteudo();
        texto_ += QStringLiteral("</") + tag + u'>' + quebra_;
        return *this;
    }
    const QString& texto() const { return texto_; }

private:
    QString quebra_;
    QString texto_;
};

} // namespace EscritaXml
