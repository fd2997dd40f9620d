#!/usr/bin/env python3
"""Compares `ipcamfinder-cli scan --format json --show-secrets` with the simulated devices.

Usage: check_scan.py DEVICES.json LIBRARY.json SCAN.json SEEN_ON

Every simulated device must be listed once, with every field as its family reports it; no other
device may be listed. Prints each difference and exits 1 when there is one.
"""
import json
import sys

MODES = {"pppoe": 0, "dhcp": 1, "fixed": 2}
CAPTIONS = {0: "E", 1: "M", 2: "F", 3: "F1", 4: "H", 5: "E", 6: "V", 7: "F2", 8: "H", 9: "T", 10: "C", 999: "NAS"}


def hex12(mac):
    return "".join(c for c in mac if c not in ":-").upper()


def normalize(mac):
    return mac.replace("-", "").replace(":", "").replace(" ", "0").upper()


def expected(d, seen_on):
    """The record the finder must list for simulated device d."""
    family = d["family"].upper()
    mode = MODES[d.get("mode", "fixed")]
    dns_auto = d.get("dnsAuto", False)
    e = {
        "IP": d["ip"], "HttpPort": d.get("httpPort", 80), "SeenOn": seen_on,
        "SubMask": d.get("mask", "255.255.0.0"), "Gateway": d.get("gateway", "0.0.0.0"),
        "Name": d.get("name", ""),
    }
    ddns = {"DdnsUser": d.get("ddnsUser", ""), "DdnsPassword": d.get("ddnsPassword", ""),
            "DdnsServer": d.get("ddnsServer", "")}
    dns = {"Dns1": d.get("dns1", "0.0.0.0"), "Dns2": d.get("dns2", "0.0.0.0")}
    if family == "SQ610":
        e.update(DevType=0, Mac=hex12(d["mac"]), Version=d.get("version", ""), IPMode=mode,
                 OuterPortFlag=d.get("outerPortFlag", 0), DnsAuto=False, **ddns, **dns)
    elif family in ("ZEBRIN", "PRAXO"):
        e.update(DevType=1 if family == "ZEBRIN" else 7, Mac=d["mac"], Version=d.get("version", ""),
                 IPMode=mode, OuterPortFlag=d.get("outerPortFlag", 0), SubType=d.get("subType", 0),
                 DnsAuto=dns_auto, **ddns)
        e.update({"Dns1": "", "Dns2": ""} if dns_auto else dns)
    elif family == "TOLVENIX":
        e.update(DevType=999, Mac=d["mac"], Version=d.get("version", ""), IPMode=mode, DnsAuto=dns_auto,
                 **ddns, **dns)
    elif family == "MO_I":
        e.update(DevType=2, Mac=d["mac"], Version=d.get("version", ""), Dns1=d.get("dns1", "0.0.0.0"),
                 IPMode=1 if mode == 1 and d.get("moiBodyLength", 195) == 195 else 2,
                 DdnsServer=d.get("ddnsServer", ""), DdnsUser=d.get("ddnsUser", ""))
    elif family == "UIV2":
        e.update(DevType=3, Mac=hex12(d["mac"]), Version=d.get("version", ""), IPMode=mode,
                 AuthUser=d.get("authUser", ""), AuthPassword=d.get("authPassword", ""), **ddns, **dns)
    elif family == "CTP":
        e.update(DevType=5, Mac=hex12(d["mac"]), DevId=d.get("devId", ""), Version=d.get("version", ""),
                 IPMode=2, **ddns, **dns)
    elif family in ("HDS", "HDS_QV"):
        e.update(DevType=10 if family == "HDS_QV" else 6, Mac=d["mac"], DevId=d.get("devId", ""),
                 Version=d.get("version", ""), IPMode=1 if mode == 1 else 2, DnsAuto=dns_auto,
                 DdnsEnabled=d.get("ddnsEnabled", False), DdnsPort=d.get("ddnsPort", 808), **ddns, **dns)
    elif family in ("BIN6801", "6801"):
        e.update(DevType=8, Mac=hex12(d["mac"]), DevId=d.get("devId", hex12(d["mac"]) + "00"),
                 Version=d.get("version", ""), IPMode=2 if mode == 2 else 1,
                 DataPort=d.get("dataPort", 0), **ddns, **dns)
    elif family in ("SERIES", "T352"):
        m = hex12(d["mac"])
        e.update(DevType=9, Mac=":".join(m[i:i + 2] for i in range(0, 12, 2)), DevId=d.get("devId", ""),
                 Version=d.get("version", ""), IPMode=1 if mode == 1 else 2, AuthUser=d.get("authUser", "admin"),
                 AuthPassword=d.get("authPassword", ""), DdnsEnabled=True, DdnsPort=808, **ddns, **dns)
    else:
        raise SystemExit(f"unknown family {family}")
    e["MacKey"] = normalize(e["Mac"])
    e["Family"] = CAPTIONS[e["DevType"]]
    return e


def expected_library(d, seen_on):
    mac = d["mac"].upper()
    return {"DevType": 4, "Family": "H", "Mac": mac, "MacKey": mac, "Name": d.get("name", ""), "IP": d["ip"],
            "HttpPort": d.get("httpPort", 0), "DataPort": d.get("dataPort", 0), "SubMask": d.get("mask", ""),
            "Gateway": d.get("gateway", ""), "Dns1": d.get("dns", ""), "IPMode": 1 if d.get("dhcp") == 1 else 2,
            "SeenOn": ""}


def main():
    devices_file, library_file, scan_file, seen_on = sys.argv[1:5]
    devices = json.load(open(devices_file))["devices"]
    library = json.load(open(library_file)) if library_file != "-" else []
    listed = json.load(open(scan_file))
    by_ip = {}
    for row in listed:
        by_ip.setdefault(row["IP"], []).append(row)
    problems = []
    wanted = [(d, expected(d, seen_on)) for d in devices if not d.get("seriesIgnore")]
    wanted += [(d, expected_library(d, seen_on)) for d in library]
    for d, e in wanted:
        rows = by_ip.pop(d["ip"], [])
        if len(rows) != 1:
            problems.append(f"{d['family']} {d['ip']}: listed {len(rows)} times")
            continue
        for key, value in e.items():
            if rows[0].get(key) != value:
                problems.append(f"{d['family']} {d['ip']}: {key} is {rows[0].get(key)!r}, expected {value!r}")
    for ip, rows in by_ip.items():
        problems.append(f"{ip}: listed but not simulated ({rows[0].get('Family')})")
    for p in problems:
        print(p)
    print(f"checked {len(wanted)} devices, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
