/*
 * Lists USB devices by walking the sysfs device folders under a root that tests can move. For each
 * device it reads idVendor and idProduct, and for each of its interfaces it looks for either a
 * usblp printer node or a serial tty node. ListarDispositivosUSB drives the walk. Every path, in
 * sys and in dev, is built by CaminhoNaRaiz from the same mutex-guarded root, so a test calls
 * DefinirRaizSistemaUSB before listing. The class asked for decides whether every matching
 * interface is kept or only one entry per device.
 */
#include "posprinter/ports/kvdevice_usb_sistema.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace {

// Guards raizDefinida, which may be set from one thread while another lists.
QMutex raizLock;
// Empty means the real root "/".
QString raizDefinida;

QString CaminhoNaRaiz(const QString& caminho) {
    const QString raiz = RaizSistemaUSB();
    // Joins root and absolute path with one slash: root "/" and "/dev/ttyUSB0" give
    // "/dev/ttyUSB0"; root "/tmp/t" gives "/tmp/t/dev/ttyUSB0".
    return raiz.endsWith(u'/') ? raiz + caminho.mid(1) : raiz + caminho;
}

QString PastaDispositivosUSB() {
    return CaminhoNaRaiz(QStringLiteral("/sys/bus/usb/devices"));
}

// One attribute of sysfs, without its line end; empty when it cannot be read.
QString Atributo(const QString& pasta, const QString& nome) {
    QFile arquivo(pasta + u'/' + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    // At most 4096 bytes are read; trimmed() drops the line end the attribute file holds.
    return QString::fromUtf8(arquivo.read(4096)).trimmed();
}

QStringList Subpastas(const QString& pasta, const QString& filtro) {
    // Sorted by name, so first() below is the lowest name and the listing follows name order.
    return QDir(pasta).entryList({filtro}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

struct TNoDaInterface {
    QString caminho;
    bool serial = false;
};

// The node of an interface: the usblp printer node, or the tty of a serial driver.
TNoDaInterface NoDaInterface(const QString& pastaInterface) {
    const QStringList impressoras =
        Subpastas(pastaInterface + QStringLiteral("/usbmisc"), QStringLiteral("lp*"));
    // The printer node is tried first, so an interface showing both an lp and a tty is taken as a
    // printer.
    if (!impressoras.isEmpty())
        return {CaminhoNaRaiz(QStringLiteral("/dev/usb/") + impressoras.first()), false};
    QStringList terminais = Subpastas(pastaInterface, QStringLiteral("ttyUSB*"));
    // ttyUSB nodes sit directly in the interface folder, ttyACM nodes in its "tty" subfolder.
    if (terminais.isEmpty())
        terminais = Subpastas(pastaInterface + QStringLiteral("/tty"), QStringLiteral("tty*"));
    if (!terminais.isEmpty())
        return {CaminhoNaRaiz(QStringLiteral("/dev/") + terminais.first()), true};
    // An empty caminho, which the caller reads as no node.
    return {};
}

TKvDispositivoUSBSistema DadosDoDispositivo(const QString& pastaDispositivo,
                                            const QString& nomeSysfs) {
    TKvDispositivoUSBSistema dispositivo;
    dispositivo.vendorID = Atributo(pastaDispositivo, QStringLiteral("idVendor"));
    dispositivo.productID = Atributo(pastaDispositivo, QStringLiteral("idProduct"));
    dispositivo.nomeSysfs = nomeSysfs;
    return dispositivo;
}

// An adapter is named as Windows names it, by its product and the port it gives.
QString NomeDoAdaptador(const QString& pastaDispositivo, const QString& caminho) {
    QString produto = Atributo(pastaDispositivo, QStringLiteral("product"));
    if (produto.isEmpty())
        produto = QStringLiteral("USB Serial");
    // Product "FT232R" and node "/dev/ttyUSB0" give "FT232R (/dev/ttyUSB0)".
    return QStringLiteral("%1 (%2)").arg(produto, caminho);
}

} // namespace

QString RaizSistemaUSB() {
    QMutexLocker lock(&raizLock);
    return raizDefinida.isEmpty() ? QStringLiteral("/") : raizDefinida;
}

void DefinirRaizSistemaUSB(const QString& raiz) {
    QMutexLocker lock(&raizLock);
    raizDefinida = raiz;
}

int ListarDispositivosUSB(TKvClasseUSB classe, QList<TKvDispositivoUSBSistema>& lista) {
    const QString base = PastaDispositivosUSB();
    // -1 when the root holds no sys/bus/usb/devices folder.
    if (!QDir(base).exists())
        return -1;
    const qsizetype antes = lista.size();
    // Devices are "B-P[.P...]" (root hubs "usbB"), their interfaces "B-P...:C.I".
    for (const QString& nome : Subpastas(base, QStringLiteral("*"))) {
        const QString pastaDispositivo = base + u'/' + nome;
        // Skips interface folders, whose names hold ':', and any folder without idVendor.
        if (nome.contains(u':') || !QFile::exists(pastaDispositivo + QStringLiteral("/idVendor")))
            continue;
        QList<TKvDispositivoUSBSistema> comNo;
        for (const QString& interface : Subpastas(base, nome + QStringLiteral(":*"))) {
            const QString pastaInterface = base + u'/' + interface;
            const TNoDaInterface no = NoDaInterface(pastaInterface);
            if (no.caminho.isEmpty() ||
                (classe != TKvClasseUSB::Todos && no.serial != (classe == TKvClasseUSB::Portas)))
                continue;
            TKvDispositivoUSBSistema dispositivo = DadosDoDispositivo(pastaDispositivo, nome);
            dispositivo.caminho = no.caminho;
            dispositivo.idHardware = Atributo(pastaInterface, QStringLiteral("modalias"));
            if (no.serial)
                dispositivo.nomeAmigavel = NomeDoAdaptador(pastaDispositivo, no.caminho);
            comNo.append(dispositivo);
        }
        if (classe != TKvClasseUSB::Todos)
            lista.append(comNo);
        else if (!comNo.isEmpty())
            lista.append(comNo.first());
        else
            lista.append(DadosDoDispositivo(pastaDispositivo, nome));
    }
    // Counts only what this call appended, since lista may arrive non-empty.
    return static_cast<int>(lista.size() - antes);
}
