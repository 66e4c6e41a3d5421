// Tells start-up what lies at a path that names a data archive: nothing, a
// plain folder of the same name, a file that is no archive, or an archive of
// a given engine format version.
#pragma once

// path: UTF-8.  0 missing file but the path up to its last "." exists; -1
// neither exists; -2 not an archive; 9 an archive container too old; 10 or 11
// the engine format version; -3 a format this runtime does not read.
int ProbeArchiveVersion(const char* path);
