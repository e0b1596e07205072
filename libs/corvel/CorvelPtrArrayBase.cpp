// Scene library - the untyped pointer list under every list of the scene.
#include "CorvelPtrArrayBase.h"

CorvelPtrArrayBase::~CorvelPtrArrayBase() = default;
