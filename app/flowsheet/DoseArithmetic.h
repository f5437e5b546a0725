#pragma once
// The dosing grid's arithmetic lives with the other visit rules; this name stays for the
// units that have always included it here.
#include "app/logic/visit/DoseArithmetic.h"
