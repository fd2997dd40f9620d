#!/usr/bin/env bash
# The search probes of every family as arguments of `ipcamfinder-devsim --send`, written out
# by hand for the lab tests. Source it; each variable holds "--hex HEX" or "--text TEXT".

lab_zeros() { printf '%*s' "$(($1 * 2))" '' | tr ' ' 0; }

# "SQ610", items (tag, length, zero value bytes), zeros to 256 bytes.
lab_sq610_probe_hex() {
  local hex=5351363130 item tag len
  for item in 10:6 20:16 21:16 11:4 12:4 13:4 14:4 1f:4 22:16 23:16 24:4 28:4 25:30 26:1; do
    tag=${item%%:*}
    len=${item##*:}
    hex+=$tag$(printf '%02x' "$len")$(lab_zeros "$len")
  done
  hex+=$(lab_zeros $((256 - 162)))
  echo "$hex"
}

PROBE_SQ610=(--hex "$(lab_sq610_probe_hex)")
PROBE_ZEBRIN=(--text "ZEBRINQUERY,0")
PROBE_PRAXO=(--text "PRAXOQUERY,0")
PROBE_TOLVENIX=(--text "TOLVENIXQUERY,0")
PROBE_MOI=(--hex "4d4f5f49""0000""$(lab_zeros 9)""04000000""$(lab_zeros 4)""000000""01")
PROBE_UIV2=(--text "uicam query")
PROBE_CTP=(--text 'SEARCH * CTP/1.0\r\nFrom:0.0.0.0\r\n\r\n')
PROBE_HDS=(--text 'SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\r\nAccept-Type:text/HDP\r\nContent-Length:0\r\n\r\n')
PROBE_BIN6801=(--hex "1010010f00000000")
PROBE_SERIES=(--hex "44480101")
