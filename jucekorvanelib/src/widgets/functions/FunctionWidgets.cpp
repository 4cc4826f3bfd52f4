#include "widgets/functions/FunctionWidgets.h"

#include "widgets/functions/Cursor.h"
#include "widgets/functions/GrainShapeScreen.h"
#include "widgets/functions/JoystickPath.h"
#include "widgets/functions/LfoShapeScreen.h"
#include "widgets/functions/ParamDataFunctionEditor.h"
#include "widgets/functions/TextLayout.h"
#include "widgets/functions/firstgen/BrowsableVelocityEditor.h"
#include "widgets/functions/firstgen/DeprecatedCurveEditors.h"
#include "widgets/functions/firstgen/DeprecatedParamEQ.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterFunctionWidgets()
{
    ParamDataFunctionEditor::Register();
    Cursor::Register();
    TextLayout::Register();
    JoystickPath::Register();
    LfoShapeScreen::Register();
    GrainShapeScreen::Register();
    DeprecatedParamEQ::Register();
    DeprecatedVelocityCurveEditor::Register();
    BrowsableVelocityEditor::Register();
}
} // namespace Korvane::JuceKorvaneLib
