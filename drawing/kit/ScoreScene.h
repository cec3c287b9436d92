#pragma once

#include "drawing/kit/ScoreDrawing.h"

// The score drawing's steps in the scene, shared by every layout.
namespace drawing {

// Throws DrawError naming what is missing: the objects "NoteData" and "Finger" (as the keyboard
// found them and as the glyphs' parents) and the text template "font".
void CheckScene();

// Removes the previous drawing: the children of "NoteData", of the falling-notes panel (when
// there is one) and of "Finger" at the end of the frame, the line root "Vector ParentLine" now.
void ClearScoreObjects();

// Clears the previous drawing, places `drawing` (its first line being the line root) and groups
// its lines, whose meshes merge on the next frame to the same picture; raises the layer's revision.
void ShowDrawing(const ScoreDrawing& drawing);

}  // namespace drawing
