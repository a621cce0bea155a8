/*
 * Builds the program's single regional format set once, from fixed Brazilian values, and hands it
 * out read-only by reference or as a copy the caller may change; nothing here reads the machine's
 * locale.
 */
#include "posprinter/util/kvutil_regional.h"

namespace {

// Every field is set by hand; the month arrays start with January and the day arrays with Sunday,
// as the struct indexes them, and the accented names are built from UTF-8 literals.
TFormatoRegional brasil() {
    TFormatoRegional f;
    f.simboloMoeda = QStringLiteral("R$");
    f.formatoMoeda = 2;         // "R$ 1"
    f.formatoMoedaNegativa = 9; // "-R$ 1"
    f.separadorMilhar = u'.';
    f.separadorDecimal = u',';
    f.decimaisMoeda = 2;
    f.separadorData = u'/';
    f.formatoDataCurta = QStringLiteral("dd/mm/yyyy");
    f.formatoDataLonga = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    f.separadorHora = u':';
    f.textoAM = QStringLiteral("AM");
    f.textoPM = QStringLiteral("PM");
    f.formatoHoraCurta = QStringLiteral("hh:nn");
    f.formatoHoraLonga = QStringLiteral("hh:nn:ss");
    f.janelaSeculo = 50;
    f.separadorLista = u';';
    f.nomesMesesCurtos = {"jan", "fev", "mar", "abr", "mai", "jun",
                          "jul", "ago", "set", "out", "nov", "dez"};
    f.nomesMeses = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QString::fromUtf8("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    f.nomesDiasCurtos = {"dom", "seg", "ter", "qua", "qui", "sex", QString::fromUtf8("sáb")};
    f.nomesDias = {QStringLiteral("domingo"),        QStringLiteral("segunda-feira"),
                   QString::fromUtf8("terça-feira"), QStringLiteral("quarta-feira"),
                   QStringLiteral("quinta-feira"),   QStringLiteral("sexta-feira"),
                   QString::fromUtf8("sábado")};
    return f;
}

} // namespace

const TFormatoRegional& FormatoRegionalAtual() {
    // A function-local static is initialised once, on the first call, and the language makes that
    // first initialisation thread-safe; every later call returns the same object.
    static const TFormatoRegional atual = brasil();
    return atual;
}

TFormatoRegional CopiarFormatoRegional() {
    // Returned by value, so whatever the caller changes never reaches the shared set.
    return FormatoRegionalAtual();
}
