/*
 * Implements the helpers the CRM listing screens share and their base class TTelaListagem.
 * PreencheVendedores fills the salesperson choice from DM->qryListaVendedor, and VendedorEscolhido
 * reads a code back only while that dataset is open. ColunaDe builds grid columns from dataset
 * fields, while ExportaGrade and ImprimeListagemCRM send export and print through the data module.
 * TTelaListagem runs the subclass's FormShow once, on the first show, and FormClose on every close
 * event, and turns Esc and F9 into butSairClick and butExportarClick.
 */
#include "app/screens/u_frmCRMComum.h"

#include "app/data/u_DM.h"
#include "app/library/u_Formatacao.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_Localizador.h"
#include "app/screens/u_TeclaEsc.h"
#include "platform/widgets/gridview.h"
#include "platform/widgets/interaction.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QUrl>

namespace {

const QString kTodos = QStringLiteral("Todos");

// These are the field types ColunaDe right-aligns when the field has no alignment of its own; any
// other type keeps the column's default alignment.
bool EhNumerico(FieldType tipo) {
    switch (tipo) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

} // namespace

void PreencheVendedores(QComboBox& cmbVendedor) {
    // The blocker keeps the combo from emitting change signals until return, so no handler
    // connected to it runs while the list is rebuilt.
    const QSignalBlocker bloqueio(cmbVendedor);
    cmbVendedor.clear();
    cmbVendedor.addItem(kTodos, QStringLiteral("%"));
    // Nothing is chosen yet: no listing loads until the user picks a salesperson.
    cmbVendedor.setCurrentIndex(-1);
    RemoteDataSet& lista = DM->qryListaVendedor;
    try {
        lista.close();
        lista.open();
        QStringList nomes, codigos;
        // Names and codes are collected first, so that the duplicate check below sees the whole
        // list.
        for (lista.first(); !lista.eof(); lista.next()) {
            nomes.append(lista.fieldByName(QStringLiteral("NOME")).asString());
            codigos.append(lista.fieldByName(QStringLiteral("VENDEDOR")).asString());
        }
        // Each item carries its salesperson's code; a name two salespeople share shows the
        // code too, so that the user can tell which is which.
        for (qsizetype i = 0; i < nomes.size(); ++i) {
            // For example, two rows named Ana with codes 7 and 9 become "Ana (7)" and "Ana (9)",
            // while a unique name shows alone.
            const bool repetido = nomes.count(nomes[i]) > 1;
            cmbVendedor.addItem(repetido ? nomes[i] + QStringLiteral(" (") + codigos[i] + u')'
                                         : nomes[i],
                                codigos[i]);
        }
        // The loop leaves the dataset at eof; this puts it back on its first row.
        lista.first();
    } catch (const EAbort&) {
        throw; // given up by the user: nothing to tell
    } catch (const std::exception& erro) {
        DM->ExibeMsgErro(QStringLiteral("Erro"),
                         QStringLiteral("Erro ao buscar vendedores : ") + MensagemDe(erro));
    }
    // Set again after the items are added, so the choice ends with nothing selected whether the
    // load succeeded or was caught as an error.
    cmbVendedor.setCurrentIndex(-1);
}

bool VendedorEscolhido(const QComboBox& cmbVendedor, QString& codigo) {
    const int indice = cmbVendedor.currentIndex();
    // The item's text differs from currentText when the user has typed into the choice. A closed
    // qryListaVendedor counts as no choice, so a failed or unloaded list filters nothing.
    if (indice < 0 || cmbVendedor.itemText(indice) != cmbVendedor.currentText() ||
        !DM->qryListaVendedor.active())
        return false;
    codigo = cmbVendedor.itemData(indice).toString();
    return true;
}

GridColumn ColunaDe(const RemoteDataSet& ds, const QString& campo, const QString& titulo,
                    int largura) {
    const Field& f = ds.fieldByName(campo);
    GridColumn coluna;
    coluna.field = campo;
    coluna.caption = titulo;
    coluna.width = largura;
    coluna.format = f.displayFormat();
    // A field's own alignment wins, and only an unaligned numeric field is right-aligned. The
    // header always follows the column.
    if (f.alignment())
        coluna.alignment = f.alignment();
    else if (EhNumerico(f.dataType()))
        coluna.alignment = Qt::AlignRight;
    coluna.headerAlignment = coluna.alignment;
    return coluna;
}

void PreparaGrade(GridView& grade) {
    grade.setFormatter(FormataValor);
    LocalizaGrade(grade);
}

void ExportaGrade(const GridView& grade) {
    const QString arquivo = DM->ExportacxGrid(grade);
    // Nothing to open when the user cancelled or nothing was written.
    if (!arquivo.isEmpty())
        interaction().openWithDesktop(QUrl::fromLocalFile(arquivo));
}

void ImprimeListagemCRM(const RemoteDataSet& dados) {
    // The check is made on the dataset, so a closed dataset counts as having no data too.
    if (!dados.active() || dados.isEmpty()) {
        DM->Alerta(QStringLiteral("Erro"), QStringLiteral("Não há dados!"));
        return;
    }
    DM->ExecutaRelatorio(QStringLiteral("relCRM"));
}

TTelaListagem::TTelaListagem(QWidget* owner) : QWidget(owner) {
    LigaEsc(*this, [this] { FormKeyDown(Qt::Key_Escape); });
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    // With this context, F9 fires while any child of this screen has the focus, and not from other
    // screens.
    f9->setContext(Qt::WidgetWithChildrenShortcut);
    LigaGuardado(f9, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_F9); });
}

void TTelaListagem::FormKeyDown(int tecla) {
    if (tecla == Qt::Key_Escape)
        butSairClick();
    else if (tecla == Qt::Key_F9)
        butExportarClick();
}

void TTelaListagem::butSairClick() {
    if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
        janela->close();
    else
        close();
}

void TTelaListagem::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // mostrado_ makes FormShow run only on the first show; later shows, such as restoring the
    // window, skip it.
    if (mostrado_)
        return;
    mostrado_ = true;
    ExecutaGuardado([this] { FormShow(); });
}

void TTelaListagem::closeEvent(QCloseEvent* event) {
    // FormClose runs on each close event, before the base class handles it.
    ExecutaGuardado([this] { FormClose(); });
    QWidget::closeEvent(event);
}
