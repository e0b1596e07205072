// Scene library - the scene's lights.
#include "pDirectionalLight.h"
#include "pLight.h"

pLight::~pLight() = default;

pDirectionalLight::~pDirectionalLight() = default;
