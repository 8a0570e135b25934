// Compiles in the core's context: the control case of the layer check.
#include "uDMConexoes.h"
