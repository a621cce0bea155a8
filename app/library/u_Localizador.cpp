#include "app/library/u_Localizador.h"

#include "platform/widgets/gridview.h"
#include "posprinter/util/kvinifile.h"

#include <QCoreApplication>

namespace {

TLocalizador* atual = nullptr;

} // namespace

TLocalizador::TLocalizador(QObject* parent) : QTranslator(parent) {
    atual = this;
}

TLocalizador::~TLocalizador() {
    Instala(false);
    if (atual == this)
        atual = nullptr;
}

void TLocalizador::SetFileName(const QString& fileName) {
    fileName_ = fileName;
    if (active_)
        Carrega();
}

void TLocalizador::SetActive(bool active) {
    active_ = active;
    Carrega();
}

void TLocalizador::SetLocale(int locale) {
    locale_ = locale;
    Carrega();
}

void TLocalizador::Carrega() {
    nomeados_.clear();
    contextos_.clear();
    if (active_ && locale_ != 0 && !fileName_.isEmpty()) {
        const IniFile ini(fileName_);
        const QString secao = QString::number(locale_);
        const QString prefixo = secao + QLatin1Char('.');
        for (const QString& nome : ini.sections()) {
            QHash<QString, QString>* destino = nullptr;
            if (nome.compare(secao, Qt::CaseInsensitive) == 0)
                destino = &nomeados_;
            else if (nome.startsWith(prefixo, Qt::CaseInsensitive))
                destino = &contextos_[nome.mid(prefixo.size())];
            if (!destino)
                continue;
            for (const QString& chave : ini.sectionKeys(nome))
                destino->insert(chave, ini.readString(nome, chave, QString()));
        }
    }
    Instala(active_ && locale_ != 0);
}

void TLocalizador::Instala(bool instalar) {
    if (instalar == instalado_ || !QCoreApplication::instance())
        return;
    instalado_ = instalar ? QCoreApplication::installTranslator(this)
                          : !QCoreApplication::removeTranslator(this);
}

QString TLocalizador::Texto(const QString& nome, const QString& padrao) const {
    return nomeados_.value(nome, padrao);
}

QString TLocalizador::translate(const char* context, const char* sourceText, const char*,
                                int) const {
    const auto contexto = contextos_.constFind(QString::fromUtf8(context));
    if (contexto == contextos_.cend())
        return QString();
    return contexto->value(QString::fromUtf8(sourceText));
}

bool TLocalizador::isEmpty() const {
    return nomeados_.isEmpty() && contextos_.isEmpty();
}

TLocalizador* LocalizadorAtual() {
    return atual;
}

QString TextoLocalizado(const QString& nome, const QString& padrao) {
    return atual ? atual->Texto(nome, padrao) : padrao;
}

void LocalizaGrade(GridView& grade) {
    grade.setEmptyText(TextoLocalizado(QStringLiteral("GradeSemDados"), grade.emptyText()));
    GridNavigatorTexts textos = grade.navigator()->texts();
    const auto localiza = [](QString& texto, const char* nome) {
        texto = TextoLocalizado(QString::fromLatin1(nome), texto);
    };
    localiza(textos.first, "GradePrimeiro");
    localiza(textos.priorPage, "GradePaginaAnterior");
    localiza(textos.prior, "GradeAnterior");
    localiza(textos.next, "GradeProximo");
    localiza(textos.nextPage, "GradeProximaPagina");
    localiza(textos.last, "GradeUltimo");
    localiza(textos.record, "GradeRegistro");
    grade.setNavigatorTexts(textos);
}
