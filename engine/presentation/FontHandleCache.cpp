// Text faces by language and the cache of the texts' font handles.
#include "engine/presentation/FontHandleCache.h"

FontHandleCacheRecord FontHandleCache;
