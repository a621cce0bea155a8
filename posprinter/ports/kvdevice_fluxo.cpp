/*
 * Carries a stream port's operations over one owned descriptor. Associar takes the descriptor and
 * points the buffered input reader, fsEntrada, at its fd. Writes go straight to the descriptor
 * through EscreverTudo, using the port's time-out and rate limit, while reads go through
 * fsEntrada. Reads and single-byte sends first check that the descriptor is open. Closing always
 * detaches the reader before the descriptor is closed.
 */
#include "posprinter/ports/kvdevice_fluxo.h"

#include "posprinter/util/kvutil_texto.h"

void TKvDeviceFluxo::Associar(TKvDescritor descritor, const QString& porta) {
    // The descriptor is moved in before the reader is bound, because the reader takes
    // fsDescritor's fd and not the argument's.
    fsDescritor = std::move(descritor);
    fsEntrada.Associar(fsDescritor.fd(), porta);
}

void TKvDeviceFluxo::Fechar() {
    fsEntrada.Desassociar();
    fsDescritor.Fechar();
}

void TKvDeviceFluxo::Desconectar(bool IgnorarErros) {
    // The base disconnect runs first. A close error raises only when IgnorarErros is false, and by
    // then the reader is already detached.
    TKvDeviceClass::Desconectar(IgnorarErros);
    fsEntrada.Desassociar();
    const int erro = fsDescritor.Fechar();
    if (erro != 0 && !IgnorarErros)
        DoException(EKvDeviceException(TextoNativo(QStringLiteral("Erro ao fechar a porta %1: %2")
                                                       .arg(Porta(), DescricaoErroSistema(erro)))));
}

void TKvDeviceFluxo::ExigirAberto() {
    if (!Aberto())
        DoException(EKvDeviceException(
            TextoNativo(QStringLiteral("Porta %1 não está aberta").arg(Porta()))));
}

void TKvDeviceFluxo::Escrever(QByteArrayView dados) {
    ComTrace([&] {
        // Escrever makes no open check of its own; EnviaByte makes it before calling here.
        EscreverTudo(fsDescritor.fd(), dados, fsTimeOut, TipoDescritor(), Porta(), fsMaxBandwidth);
    });
}

int TKvDeviceFluxo::BytesParaLer() {
    return static_cast<int>(fsEntrada.Disponiveis());
}

void TKvDeviceFluxo::EnviaByte(quint8 AByte) {
    ExigirAberto();
    Escrever(QByteArray(1, static_cast<char>(AByte)));
}

QByteArray TKvDeviceFluxo::LeString(int ATimeOutMilissegundos, int NumBytes,
                                    const QByteArray& Terminador) {
    ExigirAberto();
    return ComTrace([&] { return fsEntrada.Ler(ATimeOutMilissegundos, NumBytes, Terminador); });
}

quint8 TKvDeviceFluxo::LeByte(int ATimeOutMilissegundos) {
    ExigirAberto();
    return ComTrace([&] {
        return static_cast<quint8>(fsEntrada.LerQuantidade(1, ATimeOutMilissegundos).at(0));
    });
}
