#pragma once
// Builds a report from a layout template kept as data (JSON in the program's resources):
// the page, the bands in their printing order with their controls, and the row model of
// the boxes whose rows follow a configurable row height. Controls and bands are found by
// their names afterwards.
#include "platform/report/rpreport.h"

#include <QHash>
#include <QString>

// A box whose rows are all one height: its frame, the number of rows and the pixels the
// frame and the vertical dividers add to the rows' heights.
struct TCaixaLinhas {
    QString frame;
    int rows = 1;
    int extra = 1;              // the frame is rows x h + extra high
    int dividerExtra = 1;       // a divider spanning n rows is n x h + dividerExtra high
    int firstCaptionOffset = 1; // pixels between the first row's top and its captions
};

// Where a control sits in its box's rows.
struct TPosicaoLinha {
    enum class Papel { Caption, Value, Divider, Line, Cell };
    int index = 0; // the row, from 0
    Papel papel = Papel::Caption;
    int span = 1; // rows a divider spans; 0 or more than the rows: the whole frame
};

class TModeloRelatorio {
public:
    // Reads the template into the report; throws Exception when it cannot be read.
    void Carregar(const QString& arquivo, Report& report);

    ReportControl* Controle(const QString& nome) const;
    ReportBand* Banda(const QString& nome) const;
    ReportSection* Secao(const QString& nome) const;
    const QHash<QString, ReportControl*>& Controles() const { return controles_; }

    const QHash<ReportBand*, TCaixaLinhas>& Caixas() const { return caixas_; }
    const QHash<ReportControl*, TPosicaoLinha>& Posicoes() const { return posicoes_; }

private:
    void LerBandas(const class QJsonArray& bandas, ReportSection& secao);
    void LerControles(const class QJsonArray& controles, ReportBand& banda);

    QHash<QString, ReportControl*> controles_;
    QHash<QString, ReportBand*> bandas_;
    QHash<QString, ReportSection*> secoes_;
    QHash<ReportBand*, TCaixaLinhas> caixas_;
    QHash<ReportControl*, TPosicaoLinha> posicoes_;
};
