#pragma once
// Triangle meshes live in the engine layer (colliders read them too); see platform/engine/Mesh.h.
#include "platform/engine/Mesh.h"
