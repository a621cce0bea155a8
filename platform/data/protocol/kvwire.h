#pragma once
// Names and value formats shared by the remote data server and its client; the full wire
// format is described in docs/remote-protocol.md.
#include <QByteArrayView>

#include <string_view>

// The pooler every operation is addressed to: POST <kPoolerPath>/<operation>.
inline constexpr char kPoolerPath[] = "/TServerMethodDM.RESTDWPoolerDB1";
inline constexpr char kOpenOperation[] = "OpenDatasets";
inline constexpr char kApplyOperation[] = "ApplyUpdates";
inline constexpr char kEventOperationPrefix[] = "Events/";

// Database errors carry this prefix; the client classifies error texts by it.
inline constexpr char kDatabaseErrorPrefix[] = "[FireDAC][Phys][FB]";
// Refusals of the server's permission rule.
inline constexpr char kPermissionErrorPrefix[] = "[PERMISSÃO NEGADA]";

enum class WireType { String, Integer, LargeInt, Float, Boolean, Date, Time, DateTime, Memo, Blob };

const char* WireTypeName(WireType type);
bool WireTypeFromName(QByteArrayView name, WireType& type);

// Dates travel as "YYYY-MM-DD", times as "hh:mm:ss[.ffff]" and time stamps as
// "YYYY-MM-DDThh:mm:ss[.ffff]"; the fraction counts ten-thousandths of a second, the
// database's own precision.
struct WireDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, fraction = 0;
};

// Each writes into buf (at least 32 bytes) and returns the length written.
int FormatWireDate(char* buf, const WireDateTime& v);
int FormatWireTime(char* buf, const WireDateTime& v);
int FormatWireDateTime(char* buf, const WireDateTime& v);

bool ParseWireDate(std::string_view text, WireDateTime& v);
bool ParseWireTime(std::string_view text, WireDateTime& v);
// Also accepts a bare date (midnight) and a blank instead of the "T".
bool ParseWireDateTime(std::string_view text, WireDateTime& v);
