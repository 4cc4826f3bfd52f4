#!/bin/bash
# Runs a copy of the product bundle whose actions file adds parameter actions to the product's
# own (included as a nested file) and checks them through the host: a forced parameter reads
# back its forced value whatever the host sets, and two linked performance controls follow each
# other through their host-automatable twins (proxy groups of a host and an internal parameter), also after the instance was reopened.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
source "$(dirname "$0")/../lib/actions_bundle.sh"
copy_bundle_with_actions "$bundle" "$work/param-actions" <<'XML'
  <param_forcer val="0.5"><multiple_params param="Vco1_Pw"/></param_forcer>
  <proxy_param><multiple_params param="Ribbon_AUTO"/><multiple_params param="Ribbon"/></proxy_param>
  <param_linked><param name="Ribbon"/><param name="Master_FineTune"/></param_linked>
  <proxy_param><multiple_params param="Master_FineTune_AUTO"/><multiple_params param="Master_FineTune"/></proxy_param>
XML
cd "$work/param-actions"
"$host" "$copy" \
  set VCO_1_Pulse_Width=0.9 expect-between VCO_1_Pulse_Width=0.4999:0.5001 \
  set Ribbon=0.3 expect-between Master_Fine_Tune=0.299:0.301 \
  set Master_Fine_Tune=0.8 expect-between Ribbon=0.799:0.801 \
  reopen \
  set VCO_1_Pulse_Width=0.1 expect-between VCO_1_Pulse_Width=0.4999:0.5001 \
  set Ribbon=0.6 expect-between Master_Fine_Tune=0.599:0.601
