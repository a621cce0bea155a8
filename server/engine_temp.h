#pragma once
// What the embedded engine's temporary files take on disk. The engine runs in this process and
// keeps a sort or a buffer that outgrows the memory it keeps for them (TempCacheLimit of its
// firebird.conf) in files of its temporary folders (TempDirectories, by default FIREBIRD_TMP,
// TEMP or TMP), named "fb_..." and removed from the folder as soon as they are made: only the
// process's own descriptors still reach them. A Firebird server process keeps its own, out of
// sight here.
#include <cstdint>

// Bytes the engine's temporary files of this process take on disk now.
std::uint64_t EngineTempBytes();
