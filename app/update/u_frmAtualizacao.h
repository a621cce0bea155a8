#pragma once
// The update window: "Uma nova versão esta disponivel !", the versions in the header, and
// "Atualizar", which downloads the new version's zip, installs it and starts it in place of
// this process. Its OK and Cancel buttons are hidden; the user declines with the close image,
// Esc or the window manager's close (not while the download runs), and the program starts as
// it is and offers the update again at the next start. It also closes by itself when the
// download or the installation fails, leaving the installation as it was.
#include "app/library/u_frmPadraoDialog.h"
#include "app/update/u_AtualizacaoDownload.h"
#include "ui_frmAtualizacao.h"

class TfrmAtualizacao : public TfrmPadraoDialog, public Ui::TfrmAtualizacao {
    Q_OBJECT
public:
    explicit TfrmAtualizacao(QWidget* parent = nullptr);
    ~TfrmAtualizacao() override; // clears frmAtualizacao

    QString linkDownload; // the zip's address
    QString versaoRemota; // the version the server announced, which the new executable carries
    TKvDownload fKvDownload;

    void butAtualizarClick();
    void fKvDownloadHookStatus(THookSocketReason motivo);
    void fKvDownloadHookMonitor(qint64 bytesParaBaixar, qint64 bytesBaixados,
                                double velocidadeMedia, qint64 tempoRestante);
    void fKvDownloadAfterDownload();
    void FormKeyDown(QKeyEvent* evento);
    void BitBtn1Click(); // closes (the button is hidden)
    void butSairClick(); // the header's close image: declines

    // Esc and the window manager's close end here: declines, unless the download runs.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Fecha();
    // The downloaded zip installed and started; false when that failed (already told).
    bool Instala(const QString& zip);
    int PosicaoProgresso(qint64 bytes) const;

    bool baixando_ = false;
};

// The update window while it is open.
extern TfrmAtualizacao* frmAtualizacao;
