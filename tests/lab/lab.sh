#!/usr/bin/env bash
# The network lab: isolated network namespaces in which the finder and the simulated devices
# talk with real broadcast and multicast, without touching this machine's own network.
#
# Source this file from a test script (bash, with `set -euo pipefail`), then:
#
#   lab_require                     skip (exit 77, "SKIPPED: reason") unless root with `ip netns`;
#                                   under CI=true as root a missing lab is a failure (exit 1)
#   lab_single [PREFIX]             PC namespace and device namespace joined by one veth pair:
#                                     $LAB_PC   PC namespace, its veth $LAB_PC_IF holds $LAB_PC_IP (10.77.0.1/16)
#                                     $LAB_DEV  device namespace, its veth $LAB_DEV_IF holds 10.77.0.2/16
#                                   each with loopback up and a default route through its veth
#                                   (Linux refuses broadcast and multicast sends without a route)
#   lab_two_adapters                the PC namespace with two veths: the default route on the first,
#                                   towards an "internet" namespace $LAB_NET (PC 10.99.0.1/24,
#                                   $LAB_NET 10.99.0.2/24), and the devices only behind the second
#                                   ($LAB_PC_IF2, PC 10.77.0.1/16, $LAB_DEV 10.77.0.2/16)
#   lab_add_addresses NS IF FILE    give interface IF of namespace NS every address listed in FILE
#                                   (one a line, added as /16; thousands are fine)
#   lab_pc CMD...                   run a command in the PC namespace
#   lab_dev CMD...                  run a command in the device namespace
#   lab_in NS CMD...                run a command in any namespace
#   lab_start_devsim DEVSIM CONFIG LOG [ARGS...]
#                                   give the device namespace every address CONFIG needs
#                                   (`DEVSIM --list-addresses`), start the simulator there in the
#                                   background, wait (at most 20 s) for "devsim ready"; sets
#                                   $LAB_DEVSIM_PID and $LAB_DEVSIM_OUT (its stdout)
#   lab_stop_devsim                 end the simulator (SIGTERM, then SIGKILL after 5 s); its exit
#                                   code is then $LAB_DEVSIM_STATUS (3 when it was started with
#                                   --mismatches-fail and logged a mismatch)
#   lab_expect_no_mismatch LOG      fail, listing them, when the simulator's log holds a mismatch
#   lab_bg NS CMD...                start a command in a namespace in the background; its PID is
#                                   $LAB_BG_PID and it is ended on exit
#   lab_fail MESSAGE                print "FAILED: MESSAGE" and exit 1
#
# Namespaces are named with the test's PID ("ipcflab-<pid>-pc", "-dev", "-net") and are deleted
# on exit (trap), together with every process started through these functions. Namespaces left
# behind by a lab whose process no longer runs are deleted when a new lab starts.

LAB_SKIP_CODE=77
LAB_ID="ipcflab-$$"
LAB_NAMESPACES=()
LAB_PIDS=()
LAB_DEVSIM_PID=""
LAB_DEVSIM_OUT=""
LAB_DEVSIM_STATUS=""

lab_fail() {
  echo "FAILED: $*" >&2
  exit 1
}

lab_skip() {
  if [ "${CI:-}" = "true" ] && [ "$(id -u)" -eq 0 ]; then
    echo "FAILED: the network lab cannot run under CI as root: $*" >&2
    exit 1
  fi
  echo "SKIPPED: $*"
  exit "$LAB_SKIP_CODE"
}

lab_require() {
  [ "$(id -u)" -eq 0 ] || lab_skip "the network lab needs root (network namespaces)"
  command -v ip >/dev/null 2>&1 || lab_skip "the ip command (iproute2) is not installed"
  ip netns list >/dev/null 2>&1 || lab_skip "ip netns does not work here"
  local probe="${LAB_ID}-probe"
  ip netns add "$probe" 2>/dev/null || lab_skip "cannot create a network namespace"
  ip netns delete "$probe"
  trap lab_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  lab_remove_stale
}

# Namespaces of labs whose test process is gone (killed before its trap ran).
lab_remove_stale() {
  local ns pid
  for ns in $(ip netns list 2>/dev/null | awk '{print $1}'); do
    case "$ns" in
      ipcflab-*-*)
        pid=${ns#ipcflab-}
        pid=${pid%%-*}
        if [[ "$pid" =~ ^[0-9]+$ ]] && ! kill -0 "$pid" 2>/dev/null; then
          ip netns pids "$ns" 2>/dev/null | xargs -r kill -KILL 2>/dev/null || true
          ip netns delete "$ns" 2>/dev/null || true
        fi
        ;;
    esac
  done
}

lab_cleanup() {
  local pid ns
  for pid in "${LAB_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${LAB_PIDS[@]}"; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  for ns in "${LAB_NAMESPACES[@]}"; do
    # Anything still running inside was started by this lab.
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -KILL 2>/dev/null || true
    ip netns delete "$ns" 2>/dev/null || true
  done
  LAB_PIDS=()
  LAB_NAMESPACES=()
}

lab_in() {
  local ns=$1
  shift
  ip netns exec "$ns" "$@"
}

lab_pc() { lab_in "$LAB_PC" "$@"; }
lab_dev() { lab_in "$LAB_DEV" "$@"; }

lab_new_namespace() {
  local ns=$1
  ip netns add "$ns" || lab_fail "cannot create namespace $ns"
  LAB_NAMESPACES+=("$ns")
  ip -n "$ns" link set lo up
}

# A veth pair with one end in each namespace; the ends are created there directly, so they
# never appear in this machine's own namespace.
lab_veth() {
  local ns1=$1 if1=$2 ns2=$3 if2=$4
  ip link add "$if1" netns "$ns1" type veth peer name "$if2" netns "$ns2" \
    || lab_fail "cannot create the veth pair $if1/$if2"
  ip -n "$ns1" link set "$if1" up
  ip -n "$ns2" link set "$if2" up
}

lab_single() {
  LAB_PC="${LAB_ID}-pc"
  LAB_DEV="${LAB_ID}-dev"
  LAB_PC_IF=pcdev0
  LAB_DEV_IF=devpc0
  LAB_PC_IP=10.77.0.1
  LAB_DEV_IP=10.77.0.2
  lab_new_namespace "$LAB_PC"
  lab_new_namespace "$LAB_DEV"
  lab_veth "$LAB_PC" "$LAB_PC_IF" "$LAB_DEV" "$LAB_DEV_IF"
  ip -n "$LAB_PC" addr add "$LAB_PC_IP/16" dev "$LAB_PC_IF"
  ip -n "$LAB_DEV" addr add "$LAB_DEV_IP/16" dev "$LAB_DEV_IF"
  ip -n "$LAB_PC" route add default dev "$LAB_PC_IF"
  ip -n "$LAB_DEV" route add default dev "$LAB_DEV_IF"
}

lab_two_adapters() {
  LAB_PC="${LAB_ID}-pc"
  LAB_DEV="${LAB_ID}-dev"
  LAB_NET="${LAB_ID}-net"
  LAB_PC_IF=pcnet0
  LAB_PC_IF2=pcdev0
  LAB_DEV_IF=devpc0
  LAB_NET_IF=netpc0
  LAB_PC_IP=10.99.0.1
  LAB_PC_IP2=10.77.0.1
  LAB_DEV_IP=10.77.0.2
  LAB_NET_IP=10.99.0.2
  lab_new_namespace "$LAB_PC"
  lab_new_namespace "$LAB_DEV"
  lab_new_namespace "$LAB_NET"
  lab_veth "$LAB_PC" "$LAB_PC_IF" "$LAB_NET" "$LAB_NET_IF"
  lab_veth "$LAB_PC" "$LAB_PC_IF2" "$LAB_DEV" "$LAB_DEV_IF"
  ip -n "$LAB_PC" addr add "$LAB_PC_IP/24" dev "$LAB_PC_IF"
  ip -n "$LAB_PC" addr add "$LAB_PC_IP2/16" dev "$LAB_PC_IF2"
  ip -n "$LAB_NET" addr add "$LAB_NET_IP/24" dev "$LAB_NET_IF"
  ip -n "$LAB_DEV" addr add "$LAB_DEV_IP/16" dev "$LAB_DEV_IF"
  ip -n "$LAB_PC" route add default via "$LAB_NET_IP" dev "$LAB_PC_IF"
  ip -n "$LAB_NET" route add default dev "$LAB_NET_IF"
  ip -n "$LAB_DEV" route add default dev "$LAB_DEV_IF"
}

lab_add_addresses() {
  local ns=$1 dev=$2 file=$3
  awk -v dev="$dev" 'NF { print "address add " $1 "/16 dev " dev }' "$file" | ip -n "$ns" -batch - 2>/dev/null \
    || lab_fail "cannot add the addresses of $file to $ns"
}

lab_bg() {
  local ns=$1
  shift
  ip netns exec "$ns" "$@" &
  LAB_BG_PID=$!
  LAB_PIDS+=("$LAB_BG_PID")
}

lab_start_devsim() {
  local devsim=$1 config=$2 log=$3
  shift 3
  local addresses
  addresses=$(mktemp)
  "$devsim" --config "$config" --list-addresses >"$addresses" || lab_fail "the simulator rejected $config"
  # The namespace's own address is already there.
  grep -vx "$LAB_DEV_IP" "$addresses" >"$addresses.new" || true
  lab_add_addresses "$LAB_DEV" "$LAB_DEV_IF" "$addresses.new"
  rm -f "$addresses" "$addresses.new"
  LAB_DEVSIM_OUT=$(mktemp)
  lab_bg "$LAB_DEV" "$devsim" --config "$config" --log "$log" "$@" >"$LAB_DEVSIM_OUT"
  LAB_DEVSIM_PID=$LAB_BG_PID
  local i
  for i in $(seq 1 200); do
    grep -q '^devsim ready' "$LAB_DEVSIM_OUT" && return 0
    kill -0 "$LAB_DEVSIM_PID" 2>/dev/null || lab_fail "the simulator ended before it was ready"
    sleep 0.1
  done
  lab_fail "the simulator was not ready within 20 s"
}

lab_stop_devsim() {
  [ -n "$LAB_DEVSIM_PID" ] || return 0
  kill -TERM "$LAB_DEVSIM_PID" 2>/dev/null || true
  local i
  for i in $(seq 1 50); do
    kill -0 "$LAB_DEVSIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$LAB_DEVSIM_PID" 2>/dev/null || true
  LAB_DEVSIM_STATUS=0
  wait "$LAB_DEVSIM_PID" 2>/dev/null || LAB_DEVSIM_STATUS=$?
  LAB_DEVSIM_PID=""
}

lab_expect_no_mismatch() {
  local log=$1 count
  count=$(grep -c '"mismatch"' "$log" || true)
  if [ "$count" -gt 0 ]; then
    grep '"mismatch"' "$log" >&2
    lab_fail "the simulator logged $count mismatches"
  fi
}
