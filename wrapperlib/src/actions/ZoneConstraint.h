#pragma once
// A zone of notes held by several parameters, kept consistent by the model itself.

#include "actions/IParamAction.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "zone_constraint": the parameters of one zone (normalised values) and the rules that keep
/// them consistent, whoever writes them (host, editor, synthesizer, preset load, restored state),
/// so that the stored state never depends on whether an editor was open:
/// - first <= last: a bound moved past the other takes the other along (a zone of one value);
///   after a load, an inverted pair is swapped;
/// - with the two fading widths (in notes: a value v is the note v x 128, truncated, 0..127,
///   written back as note / 127), the fade-in, counted up from the first note, ends at or before
///   the fade-out, counted down from the last note, starts: the width that moved (or the one
///   nearest the bound that moved; the fade-in after a load) is cut back;
/// - a change of a split parameter is copied into its bound ("split_first" into "first",
///   "split_last" into "last"); a load keeps the stored bounds.
/// Applying the rules to a consistent zone writes nothing. Corrections are written as the
/// controller's own edits (each in its own gesture), so that the host and the processors hear
/// them; corrections of loaded values are logged as warnings. Message thread only.
class ZoneConstraint : public IParamAction
{
public:
    enum Role
    {
        kFirst = 0,
        kLast,
        kLowFading,
        kHighFading,
        kSplitFirst,
        kSplitLast,
        kRoleCount
    };
    using RoleIds = std::array<uint32_t, kRoleCount>;

    /// `ids`: kNoParamId for a role not given; first and last are required, the fading widths
    /// come both or neither.
    ZoneConstraint(IParamActionHost& host, const RoleIds& ids);
    /// Reads the role attributes ("first", "last", "low_fading", "high_fading", "split_first",
    /// "split_last") and listens to the parameters. Configuration errors throw CException.
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;
    void OnValuesLoaded() override;

    /// Applies the rules after `changed` moved (kRoleCount: no role in particular, as after a
    /// load). Returns the number of parameters written.
    int Settle(int changed);
    uint32_t RoleId(int role) const { return mIds[static_cast<std::size_t>(role)]; }
    bool HasRole(int role) const { return RoleId(role) != kNoParamId; }

    /// The note of a normalised value: value x 128 truncated, 0..127 (0 for NaN).
    static int NoteOfValue(float value);
    /// The value of a note: note / 127.
    static float ValueOfNote(int note) { return static_cast<float>(note) * (1.0f / 127.0f); }

private:
    /// The role's stored value brought to 0..1 (NaN reads as 0).
    float Read(int role) const;
    /// Writes the role when its value differs; true when it wrote.
    bool Write(int role, float value, std::string& report);
    /// Remembers the split parameters' values (a later change is told from a re-announcement).
    void RememberSplits();

    IParamActionHost& mHost;
    RoleIds mIds;
    std::array<float, 2> mSplitSeen {-1.0f, -1.0f};
    bool mSettling = false;
    bool mLoadSettle = false;
};

} // namespace Korvane::WrapperLib
