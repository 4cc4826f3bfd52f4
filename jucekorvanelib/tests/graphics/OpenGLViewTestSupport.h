#pragma once
// A view shown in its base view on the desktop, for the tests of the view's own OpenGL context
// (Mesa under Xvfb in the test run).

#include "../DeclarativeUI/DeclarativeUITestSupport.h"
#include "OpenGLTestSupport.h"

#include "DeclarativeUI/Builder/BaseView.h"
#include "DeclarativeUI/Builder/ViewComp.h"

#include <gtest/gtest.h>

namespace GLTest
{
/// A 64 × 64 `Root` (a ViewComp) in its base view on the desktop, skipped without a display.
/// `AddContent` adds the test's children to `root` before the view is shown; a SetUp that
/// goes on after this one's returns first when it was skipped (IsSkipped).
template <typename Root>
class ViewOnDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        Korvane::JuceKorvaneLib::Tests::EnsureJuce();
        IgnoreXErrors();
        root.setSize(64, 64);
        AddContent();
        view.setSize(64, 64);
        view.addToDesktop(0);
        view.setVisible(true);
        root.SetBaseView(&view);
    }
    void TearDown() override
    {
        root.ReleaseOpenGLContext();
        root.SetBaseView(nullptr);
        view.removeChildComponent(&root);
        view.removeFromDesktop();
    }
    virtual void AddContent() {}

    Root root {"JUCED_VIEW_COMP"};
    Korvane::JuceKorvaneLib::DeclarativeUI::BaseView view {nullptr, &root, true};
};
} // namespace GLTest
