#pragma once
// The receipt printer's line buffer: a list of text lines that tells its owner after every
// change. Assigning or adding several lines at once is one change.
#include <QString>
#include <QStringList>

#include <functional>

class TKvListaLinhas {
public:
    std::function<void()> OnAlterado;

    int Count() const { return static_cast<int>(linhas_.size()); }
    bool Vazio() const { return linhas_.isEmpty(); }
    const QString& operator[](int i) const { return linhas_.at(i); }
    const QStringList& Linhas() const { return linhas_; }
    // The lines, each ended by CR LF.
    QString Text() const {
        QString texto;
        for (const QString& linha : linhas_)
            texto += linha + QStringLiteral("\r\n");
        return texto;
    }

    void Add(const QString& linha) {
        Alterar([&] { linhas_.append(linha); });
    }
    void AddStrings(const QStringList& linhas) {
        Alterar([&] { linhas_.append(linhas); });
    }
    void Insert(int i, const QString& linha) {
        Alterar([&] { linhas_.insert(i, linha); });
    }
    void Delete(int i) {
        Alterar([&] { linhas_.removeAt(i); });
    }
    void Assign(const QStringList& linhas) {
        Alterar([&] { linhas_ = linhas; });
    }
    // Splits at CR LF, CR or LF; a final line break makes no empty last line.
    void SetText(const QString& texto) {
        QString t = texto;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        if (t.endsWith(u'\n'))
            t.chop(1);
        Assign(texto.isEmpty() ? QStringList() : t.split(u'\n'));
    }
    void Clear() {
        Alterar([&] { linhas_.clear(); });
    }

private:
    template <class F> void Alterar(F mudanca) {
        mudanca();
        if (OnAlterado)
            OnAlterado();
    }

    QStringList linhas_;
};
