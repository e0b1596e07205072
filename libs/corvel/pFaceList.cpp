// Scene library - an object's faces, owned by the list.
#include "pFaceList.h"

// The store releases the faces; the base releases the pointers.
pFaceList::~pFaceList() = default;
