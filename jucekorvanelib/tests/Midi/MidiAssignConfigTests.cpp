// Assignment tables of one MIDI assignment configuration and the exclusive-assignment rule.

#include "Midi/MidiAssignmentConfig.h"

#include <CLog.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korvane::JuceKorvaneLib;

namespace
{
using Pairs = std::vector<std::pair<int32_t, int32_t>>;
}

TEST(MidiAssignConfig, SecondAssignmentTakesTheParameterAway)
{
    MidiAssignmentConfig config;
    config.AssignCC(74, 0, 7, false);
    config.AssignCC(71, 0, 7, false);
    EXPECT_EQ(config.ccAssignments.size(), 1u);
    EXPECT_EQ(config.ccAssignments.count(71), 1u);
    EXPECT_EQ(config.GetCCAssignmentsOfParam(7, false), (Pairs {{71, 0}}));
    EXPECT_EQ(config.assignmentsByParam.size(), 1u);
}

TEST(MidiAssignConfig, NonExclusiveSlotsShareTheParameter)
{
    MidiAssignmentConfig config;
    config.AssignCC(74, 0, 7, false);
    config.ccAssignments.at(74).nonExclusive = true;
    config.AssignCC(71, 0, 7, false);
    EXPECT_EQ(config.ccAssignments.at(74).paramId, 7);
    EXPECT_EQ(config.ccAssignments.at(71).paramId, 7);
    EXPECT_EQ(config.GetCCAssignmentsOfParam(7, false).size(), 2u);
    EXPECT_EQ(config.GetCCAssignmentsOfParam(7, true), (Pairs {{74, 0}}));
}

TEST(MidiAssignConfig, UnassignKeepsEditableAndIgnoredSlots)
{
    MidiAssignmentConfig config;
    config.AssignCC(10, 2, 5, false);
    CCAssignment& slot = config.ccAssignments.at(MidiAssignmentConfig::CCKey(10, 2));
    slot.editable = true;
    slot.takeover = kTakeoverScale;
    slot.isRelative = 1;
    config.SetCCRange(10, 2, 0.25f, 0.5f);
    config.UnassignCC(10, 2);
    const CCAssignment& kept = config.ccAssignments.at(MidiAssignmentConfig::CCKey(10, 2));
    EXPECT_EQ(kept.paramId, -1);
    EXPECT_EQ(kept.takeover, kTakeoverScale);
    EXPECT_EQ(kept.isRelative, 1);
    EXPECT_EQ(kept.max, 64);
    EXPECT_TRUE(config.assignmentsByParam.empty());

    // re-assigning the editable slot resets range and relative, keeps takeover and flags
    config.AssignCC(10, 2, 6, false);
    const CCAssignment& again = config.ccAssignments.at(MidiAssignmentConfig::CCKey(10, 2));
    EXPECT_EQ(again.min, 0);
    EXPECT_EQ(again.max, 127);
    EXPECT_EQ(again.isRelative, 0);
    EXPECT_EQ(again.takeover, kTakeoverScale);
    EXPECT_TRUE(again.editable);

    config.AssignCC(1, 0, 9, true);
    config.UnassignCC(1, 0);
    EXPECT_EQ(config.ccAssignments.at(1).paramId, 9);
    EXPECT_EQ(config.GetCCAssignmentsOfParam(9, false).size(), 1u);
}

TEST(MidiAssignConfig, RangesLookupsAndNames)
{
    MidiAssignmentConfig config;
    int32_t id = 0, takeover = 9;
    float min = 9, max = 9;
    bool relative = true;
    config.FindCCAssignment(3, 0, id, min, max, relative, takeover);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(max, 1.0f);
    EXPECT_FALSE(relative);
    EXPECT_EQ(takeover, 0);
    config.AssignCC(3, 0, 4, false);
    config.SetCCRange(3, 0, 0.0f, 0.5f);
    config.FindCCAssignment(3, 0, id, min, max, relative, takeover);
    EXPECT_EQ(id, 4);
    EXPECT_NEAR(max, 64.0f / 127.0f, 1e-6);

    config.SetName(std::string(200, 'n'));
    EXPECT_EQ(config.GetName(), std::string(127, 'n'));
    config.Clear();
    EXPECT_EQ(config.GetName(), "");
    EXPECT_TRUE(config.ccAssignments.empty());
    EXPECT_TRUE(config.readOnly);
}

TEST(MidiAssignConfig, RpnSlotsAndControllerIndex)
{
    MidiAssignmentConfig config;
    RPNAssignment slot;
    slot.paramId = 11;
    config.nrpnAssignments[MidiAssignmentConfig::RPNKey(300, 1)] = slot;
    config.AddParamRef(11, MidiAssignmentConfig::RPNKey(300, 1), kAssignmentNRPN);
    EXPECT_EQ(config.GetRPNAssignmentsOfParam(11, true, false), (Pairs {{300, 1}}));
    EXPECT_TRUE(config.GetRPNAssignmentsOfParam(11, false, false).empty());
    config.UnassignRPN(300, 1, true);
    EXPECT_TRUE(config.nrpnAssignments.empty());
    EXPECT_TRUE(config.assignmentsByParam.empty());

    EXPECT_EQ(MidiAssignmentConfig::GetControllerIndex(129, 15), 2079);
    CLog::GetInstance()->SetLogInRelease(true); // assertions throw while logging is on
    EXPECT_THROW(MidiAssignmentConfig::GetControllerIndex(130, 0), std::logic_error);
    EXPECT_THROW(MidiAssignmentConfig::GetControllerIndex(0, 16), std::logic_error);
    CLog::GetInstance()->SetLogInRelease(false);
}
