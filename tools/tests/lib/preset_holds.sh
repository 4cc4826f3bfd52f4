# Sourced by the keyboard's preset-load checks: the test host's words that await, on the panel and
# in the synthesizer (bounded), the VCO 1 Metalizer (layer A: NRPN 4) and the Steiner Cutoff
# (NRPN 24) of the factory presets they load: bell ("Bell Tines": 60 %, open) and fog ("Drifting
# Fog": 0, 0.3).
holds() { # metalizer-lo metalizer-hi word-lo word-hi cutoff-lo cutoff-hi cutoff-word-lo cutoff-word-hi
  printf '%s\n' expect-between "VCO_1_Metalizer=$1:$2" expect-between "Steiner_Cutoff=$5:$6" \
    sim-hold "4=$3:$4,24=$7:$8" 30
}
mapfile -t bell < <(holds 0.599 0.601 9828 9832 0.999 1 16380 16383)
mapfile -t fog < <(holds 0 0.001 0 1 0.299 0.301 4913 4917)
