#pragma once
// Drawing of interface trees: every graphic of a canvas in tree order, through its soft masks.
namespace eng {

class Canvas;
class GeometryBatch;
class SceneObject;
class UiTree;

// Every active screen-space canvas, bottom first.
void DrawScreenCanvases(GeometryBatch& batch, int screenWidth, int screenHeight);
// One canvas where it is (screen or world space).
void DrawCanvas(GeometryBatch& batch, Canvas& canvas);
void DrawTree(GeometryBatch& batch, const UiTree& tree);
// Brings the elements under `root` up to date (tints, handles, checkmarks) before a draw.
void RefreshUiVisuals(SceneObject& root);

}  // namespace eng
