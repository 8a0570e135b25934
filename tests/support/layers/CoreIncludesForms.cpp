// Must not compile in the core's context: the forms are a layer above it.
#include "fFormGenericoFixo.h"
