// Framing a scene: its true bounding box, and the model-view change that
// makes any scene fill a view however large or small its own units are.
#pragma once

#include "modellib/types.h"

class TGLTall3DSMesh;

struct TSceneBounds {
  T3DPoint Min;
  T3DPoint Max;
};

// The box around every finite vertex that a face of the scene uses, or
// false when no face uses one. Unlike the scene's own FMinimum/FMaximum it
// does not take in the origin.
bool SceneBounds(const TGLTall3DSMesh& scene, TSceneBounds* bounds);

// The scale and centre that frame a box in a perspective view.
struct TViewFit {
  double Scale = 1;
  T3DPoint Centre;
};

// The view the box is framed for: seen from Distance units along -z through
// a vertical field of FovY degrees over a Width/Height aspect, turned by
// XRot degrees about x and then YRot about y (as SetGLMouseMove turns it).
// Fill is the part of the view's height or width the box may take.
struct TFitView {
  double Distance = 80;
  double FovY = 45;
  double Aspect = 4.0 / 3.0;
  float XRot = 0;
  float YRot = 0;
  double Fill = 0.9;
};

// The largest scale at which every corner of the box, centred on the
// origin and turned as the view turns it, falls inside Fill of the view,
// its nearest corner at least half the distance away. A box of no size
// keeps scale 1.
TViewFit FitBoxToView(const TSceneBounds& bounds, const TFitView& view);

// Multiplies the current GL matrix by the fit: scaled, then the box's
// centre moved to the origin. Enables GL_NORMALIZE, as the scale would
// otherwise change the lighting. Needs a current GL context.
void ApplyFit(const TViewFit& fit);
