// Notes read from files as the program reads them, printed through the DANFE: what the file
// says beside the note shows on the DANFE.
#include "test_danfe_nota.h"

#include "nfe/reader/kvnfe_componente.h"
#include "tests/nfe/nfe_fixtures.h"

#include <gtest/gtest.h>

// The cancellation registered in the file prints the cancelled mark, wherever the file holds
// it (a real file carries the authority's answer beside the protocol, inside the nfeProc);
// the note alone does not.
TEST(DanfeArquivo, ACancellationInTheFilePrintsTheNoteAsCancelled) {
    OpcoesNFe o;
    o.envelope = Envelope::NfeProc;
    const QString nota = GerarNFe(o);
    const struct {
        const char* nome;
        QString texto;
        int faixas;
    } casos[] = {
        {"note alone", nota, 0},
        {"note with its registered cancellation", nota + GerarEvento(ChaveFixture()), 1},
        {"answer to the cancellation inside the nfeProc",
         QString(nota).insert(nota.lastIndexOf(QStringLiteral("</nfeProc>")),
                              GerarRespostaEvento(ChaveFixture())),
         1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TKvNFe kvnfe;
        kvnfe.NotasFiscais().LoadFromString(caso.texto);
        ASSERT_EQ(kvnfe.NotasFiscais().Count(), 1);
        const DanfeLido d = ImprimirNota(kvnfe.NotasFiscais().GetItem(0).NFe());
        ASSERT_GE(d.paginas, 1);
        EXPECT_EQ(d.Contar(QStringLiteral("CANCELADA"), 1), caso.faixas);
    }
}
