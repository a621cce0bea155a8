#pragma once
// What the tests of the A4 reports and of the CRM and wallet screens share: the logged-in
// user, the output options answered with a PDF file, and the PDF read back by poppler as lines
// of words with their page and height.
#include "servidor.h"

#include "app/main/u_Programa.h"
#include "app/reports/u_Relatorios.h"
#include "platform/report/rpsystem.h"
#include "platform/widgets/gridmodel.h"
#include "platform/widgets/gridview.h"
#include "server/demo/demo_data.h"
#include "tests/platform/report/reporttestutil.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>

#include <algorithm>
#include <cmath>

// One line of a PDF page: its words joined by blanks, left to right.
struct LinhaPdf {
    int pagina;
    double topo; // report pixels
    QString texto;
};

inline QList<LinhaPdf> LinhasPdf(const QString& arquivo) {
    QList<PdfWord> palavras = pdfWords(arquivo);
    std::stable_sort(palavras.begin(), palavras.end(), [](const PdfWord& a, const PdfWord& b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (std::abs(a.top - b.top) > 3)
            return a.top < b.top;
        return a.left < b.left;
    });
    QList<LinhaPdf> linhas;
    for (const PdfWord& p : palavras) {
        if (linhas.isEmpty() || linhas.last().pagina != p.page ||
            std::abs(linhas.last().topo - p.top) > 3)
            linhas.append({p.page, p.top, p.text});
        else
            linhas.last().texto += QLatin1Char(' ') + p.text;
    }
    return linhas;
}

// The lines holding the text.
inline QList<LinhaPdf> LinhasCom(const QList<LinhaPdf>& linhas, const QString& texto) {
    QList<LinhaPdf> achadas;
    for (const LinhaPdf& l : linhas)
        if (l.texto.contains(texto))
            achadas.append(l);
    return achadas;
}

class RelatorioTest : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        criaDataModule();
        entraComo(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    }

    // Answers the next output options with the PDF renderer writing `nome`; returns its path.
    QString respondeSaidaPdf(const QString& nome) {
        const QString arquivo = caminho(nome);
        script.answerDialog([arquivo](QDialog& d) {
            auto& opcoes = dynamic_cast<ReportOutputDialog&>(d);
            EXPECT_EQ(opcoes.windowTitle(), QStringLiteral("Opções de Saida"));
            EXPECT_EQ(opcoes.choice().destination, ReportDestination::Preview);
            // The hourglass is off while the user chooses.
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            opcoes.setChoice({ReportDestination::File, 1, ReportFileFormat::Pdf, arquivo});
            opcoes.accept();
        });
        return arquivo;
    }

    // Day D of the CRM cases and the names of their two salespeople.
    static QDate diaCasos() {
        return QDate::fromString(QString::fromLatin1(kTestToday), Qt::ISODate)
            .addDays(-kCrmCaseDaysBack);
    }
    QString nomeVendedor(const QString& codigo) {
        return abre(QStringLiteral("select nome from cadven where numero = '%1'").arg(codigo))
            ->field(0)
            .asString();
    }
};

// The screens of the CRM data opened from the ribbon of the whole program, by a user with the
// CRM right only.
class TelaCRMTest : public RelatorioTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        IniciaPrograma();
        apontaServidor();
        entraComo(QStringLiteral("ANA"));
    }

    // The salespeople the choice lists after "Todos", as the database has them.
    QStringList vendedoresComCrm() {
        auto ds = abre(QStringLiteral(
            "select distinct cadven.nome from crm inner join cadven on crm.vendedor = "
            "cadven.numero where cadven.e_mail is not null order by cadven.nome"));
        QStringList nomes;
        for (ds->first(); !ds->eof(); ds->next())
            nomes.append(ds->field(0).asString());
        return nomes;
    }

    // Picks an item of the choice as the user does from the list.
    static void escolhe(QComboBox& combo, const QString& nome) {
        const int indice = combo.findText(nome);
        ASSERT_GE(indice, 0) << nome.toStdString();
        combo.setCurrentIndex(indice);
    }

    static QStringList itens(const QComboBox& combo) {
        QStringList lista;
        for (int i = 0; i < combo.count(); ++i)
            lista.append(combo.itemText(i));
        return lista;
    }

    // The grid column under this caption, in the grid's own model.
    static int colunaDe(const GridView& grade, const QString& titulo) {
        const QAbstractItemModel& m = grade.treeModel();
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == titulo)
                return c;
        return -1;
    }

    // Closes the screen's window and lets Qt delete it.
    static void processaExclusoes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
