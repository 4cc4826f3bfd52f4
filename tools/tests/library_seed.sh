# Sourced by the library's end-to-end checks: user presets seeded from a factory preset.
# Needs $factory (the factory library's instrument folder) and $user (the user's library folder).

# A user preset: a copy of a factory preset with its own name, bank and cutoff (its current value
# and both morph layers, so that a load keeps it).
seed() { # name bank cutoff
  sed -e "s|9 Acid Line 7 Factory|${#1} $1 ${#2} $2|" -e "s|\(Ladder_Cutoff\(_[AB]\)\{0,1\}\) 0.40000001|\1 $3|g" \
    "$factory/Factory/Factory/Acid Line" > "$user/$2/$1"
}
