#!/usr/bin/env python3
"""Writes the GamePlay scene's content: content/scenes/gameplay.json (the airport, the cabin, dogs, cameras,
arrow, fades, interface, sound and set-up controller) and content/missions/missionNN.json (the fifteen missions).
The layout is data; this script only saves typing. Run it from the repository root after changing the layout;
the files it writes are committed. Metres, y up; the terminal faces north (+z).
Usage: tools/gen_gameplay.py [OUTPUT_FOLDER]  (default: the repository's content/; tests/content_generator_test.cpp
writes into a temporary folder and compares the result with the committed files)."""
import json, math, os, sys

CONTENT = os.path.join(os.path.dirname(__file__), "..", "content")

def vis(kind, size, color):
    return {"type": "Visual", "kind": kind, "size": size, "color": color}

def box(name, pos, size, kind, color, solid=True, tag=None, extra=None, yaw=None):
    o = {"name": name, "position": pos, "components": [vis(kind, size, color)]}
    if yaw is not None:
        o["rotation"] = [0, yaw, 0]
    if solid:
        o["components"].append({"type": "BoxCollider", "size": size})
    if tag:
        o["tag"] = tag
    if extra:
        o["components"] += extra
    return o

def floor(name, x0, x1, z0, z1, kind="Floor", color="#d8d4cc"):
    return box(name, [(x0 + x1) / 2, -0.25, (z0 + z1) / 2], [x1 - x0, 0.5, z1 - z0], kind, color)

def wall_x(name, z, x0, x1, gaps, h=4.0, kind="Wall", color="#b9c2cc"):
    """A wall along x at z from x0 to x1 with openings [(centre, width)]."""
    out, cur, i = [], x0, 0
    for c, w in sorted(gaps) + [(x1 + 1e9, 0)]:
        end = min(c - w / 2, x1)
        if end - cur > 0.05:
            out.append(box(f"{name}{i}", [(cur + end) / 2, h / 2, z], [end - cur, h, 0.4], kind, color))
            i += 1
        cur = c + w / 2
        if cur >= x1:
            break
    return out

def wall_z(name, x, z0, z1, gaps, h=4.0, kind="Wall", color="#b9c2cc"):
    out, cur, i = [], z0, 0
    for c, w in sorted(gaps) + [(z1 + 1e9, 0)]:
        end = min(c - w / 2, z1)
        if end - cur > 0.05:
            out.append(box(f"{name}{i}", [x, h / 2, (cur + end) / 2], [0.4, h, end - cur], kind, color))
            i += 1
        cur = c + w / 2
        if cur >= z1:
            break
    return out

LANES = [-15.0, -5.0, 5.0, 15.0]         # security lanes (x), the wall at z = 5
GATES = [-50.0, -30.0, -10.0, 10.0, 30.0, 50.0]  # gate doors A1..A6 (x), the glass wall at z = 50
STREET_DOORS = [-40.0, 40.0]             # taxi rank, car park (x), the south wall at z = -40
CABIN_X = 300.0                          # the cabin's aisle runs along z at this x
CABIN_LEN = 60.0                         # a long-haul cabin, back wall (z = 0) to cockpit door
CABIN_HALF_WIDTH = 6.0                   # a wide-body cabin, 12 m wall to wall
CABIN_AISLE = 2.2                        # the two aisles run along z at CABIN_X -+ this
CABIN_DOG_SPEED = 3.2                    # m/s: in the 2 m aisles between seat rows the dogs trot
CONTROLS = "PlayCanvas/DogControls"      # the on-screen controls in content/ui/play_ui.json
BAG_COLOR = "#d2452c"                    # the wanted bag: a red duffel that reads against every floor

def airport():
    kids = []
    kids.append(floor("HallFloor", -60, 60, -40, 5))
    kids.append(floor("StreetFloor", -60, 60, -62, -40, "StreetFloor", "#6b6f75"))
    kids.append(floor("LoungeFloor", -60, 60, 5, 50, "Floor", "#e2ddd2"))
    kids.append(floor("BaggageFloor", 60, 100, 5, 50, "Floor", "#cfcabf"))
    kids.append(floor("StaffCorridorFloor", -68, -60, 24, 36, "Floor", "#a9a49a"))
    kids.append(floor("ServiceYardFloor", 100, 108, 38, 52, "StreetFloor", "#6b6f75"))
    kids.append(floor("ApronFloor", -70, 70, 50, 116, "ApronFloor", "#7d7f80"))
    # Outer walls with the exits: street doors, staff doors, the baggage hall's door, the fence gap.
    kids += wall_x("SouthWall", -40, -60, 60, [(x, 4) for x in STREET_DOORS])
    kids += wall_z("WestWall", -60, -40, 50, [(30, 3)])
    kids += wall_z("EastWall", 60, -40, 5, [])
    kids += wall_z("BaggageWestWall", 60, 5, 50, [(16, 6), (40, 3)])
    kids += wall_z("BaggageEastWall", 100, 5, 50, [(45, 3)])
    kids += wall_x("BaggageSouthWall", 5, 60, 100, [])
    kids += wall_x("BaggageNorthWall", 50, 60, 100, [])
    kids += wall_x("SecurityWall", 5, -60, 60, [(x, 2.6) for x in LANES])
    kids += wall_x("GlassWall", 50, -60, 60, [(x, 3) for x in GATES], kind="GlassWall", color="#9fd3e6")
    kids += wall_x("Fence", 114, -70, 70, [(30, 3)], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_z("FenceWest", -70, 50, 114, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_z("FenceEast", 70, 50, 114, [], h=2.5, kind="Fence", color="#8a8f8a")
    # Where the walkable slabs end with no wall, something stands on the edge so that nobody walks off the world:
    # guard railings round the street (the car park and the forecourt road lie beyond), walls and a staff door
    # round the staff corridor, fences round the service yard, the apron's south-west corner and behind the
    # runway fence's gap (tests/play_area_test.cpp checks that every edge is closed).
    kids.append(box("StreetRailingSouth", [0, 0.55, -62], [120, 1.1, 0.3], "Railing", "#7d8c99"))
    kids += [box(f"StreetRailing{n}", [x, 0.55, -51], [0.3, 1.1, 22], "Railing", "#7d8c99") for n, x in (("West", -60), ("East", 60))]
    kids += wall_x("StaffCorridorSouth", 24, -68, -60, [])
    kids += wall_x("StaffCorridorNorth", 36, -68, -60, [])
    kids += wall_z("StaffCorridorEnd", -68, 24, 36, [])
    kids.append(box("StaffCorridorDoor", [-67.75, 1.1, 30], [0.1, 2.2, 1.6], "StaffDoor", "#6a7480", solid=False))
    kids += wall_z("YardFenceEast", 108, 38, 52, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_x("YardFenceSouth", 38, 100, 108, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_x("YardFenceNorth", 52, 100, 108, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_z("YardFenceWest", 100, 50, 52, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_x("ApronFenceSouth", 50, -70, -60, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_x("OuterFence", 116, -70, 70, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_z("OuterFenceWest", -70, 114, 116, [], h=2.5, kind="Fence", color="#8a8f8a")
    kids += wall_z("OuterFenceEast", 70, 114, 116, [], h=2.5, kind="Fence", color="#8a8f8a")
    # The land round about (grass, car park, roads, runway, tower, hangars): a look only, with no body.
    kids.append({"name": "Grounds", "components": [vis("Grounds", [1, 1, 1], "#8cc063")]})
    # Each area's dressing (roof trusses and lights, signs, flight boards, queues, seated travellers, kiosks): a
    # look only, drawn by src/art/dressing.cpp in this layout's metres. What of it stands on the floor outside a
    # solid box here gets a body of its own ("Body": no look) so that the walkable mesh goes round it: the check-in
    # queues between each desk island and its barrier, and the two kiosks in the hall's street corners.
    for area, x, z, w in (("CheckIn", 0, -17.5, 120), ("Lounge", 0, 27.5, 120), ("Baggage", 80, 27.5, 40)):
        kids.append({"name": f"{area}Dressing", "position": [x, 2.3, z], "components": [vis(f"{area}Dressing", [w, 4.6, 45], "#ffffff")]})
    # Check-in hall: four desk islands, queue barriers, pillars, benches.
    for i, x in enumerate([-36, -12, 12, 36]):
        kids.append(box(f"CheckInDesk{i}", [x, 0.55, -14], [12, 1.1, 1.2], "CheckInDesk", "#8c6e4f"))
        kids.append(box(f"QueueBarrier{i}", [x, 0.5, -20], [8, 1.0, 0.2], "QueueBarrier", "#3c4a5a"))
        kids.append(box(f"CheckInQueue{i}", [x, 0.9, -17.5], [8, 1.8, 3.6], "Body", "#4a7ab0"))
    for i, x in enumerate([-54, 54]):
        kids.append(box(f"HallKiosk{i}", [x, 1.5, -38.5], [6, 3, 3], "Body", "#c7a46a"))
    for i, (x, z) in enumerate([(-48, -28), (-24, -28), (0, -28), (24, -28), (48, -28), (-24, -4), (24, -4)]):
        kids.append(box(f"Pillar{i}", [x, 2, z], [1.2, 4, 1.2], "Pillar", "#c9c9c9"))
    for i, x in enumerate([-50, -30, 30, 50]):
        kids.append(box(f"Bench{i}", [x, 0.25, -34], [4, 0.5, 0.8], "Bench", "#5e6b78"))
    # Security: a belt scanner beside each lane, and the walk-through gates (triggers, no body).
    for i, x in enumerate(LANES):
        kids.append(box(f"BeltScanner{i}", [x + 2.6, 0.6, 2.5], [1.6, 1.2, 4.5], "BeltScanner", "#55606a"))
        kids.append(box(f"MetalDetector{i}", [x, 1.1, 5], [2.4, 2.2, 1.0], "MetalDetectorGate", "#d0d6dc",
                        solid=False, tag="MetalDetector",
                        extra=[{"type": "BoxCollider", "size": [2.4, 2.2, 1.0], "isTrigger": True}]))
    # Lounge: seat rows, shops, a cafe.
    for r, z in enumerate([22, 32, 42]):
        for i, x in enumerate([-40, -20, 20, 40]):
            kids.append(box(f"SeatRow{r}{i}", [x, 0.45, z], [10, 0.9, 1.0], "SeatRow", "#2f5d8a"))
    # Shops: local +z is the shop front, turned to face the lounge (the box is 10 m along z, 8 m deep).
    kids.append(box("Shop0", [-54, 2, 15], [10, 4, 8], "Shop", "#c7a46a", yaw=90))
    kids.append(box("Shop1", [54, 2, 32], [10, 4, 8], "Shop", "#c76a6a", yaw=-90))
    kids.append(box("Cafe", [0, 0.6, 28], [8, 1.2, 4], "Cafe", "#7a5a3a"))
    # Dressing, kept off the walking lines (doors, lanes, the gaps between desk islands and seat rows).
    for i, (x, z) in enumerate([(-57, -37), (57, -37), (-57, 2), (57, 2), (-30, 2), (30, 2)]):
        kids.append(box(f"HallPlanter{i}", [x, 1.0, z], [1.2, 2.0, 1.2], "Planter", "#4f7a3a"))
    for i, (x, z) in enumerate([(-57, 8), (57, 8), (-30, 48), (30, 48), (-10, 8), (10, 8)]):
        kids.append(box(f"LoungePlanter{i}", [x, 1.0, z], [1.2, 2.0, 1.2], "Planter", "#4f7a3a"))
    for i, (x, z) in enumerate([(-10, -34), (10, -34)]):
        kids.append(box(f"HallBench{i}", [x, 0.25, z], [4, 0.5, 0.8], "Bench", "#5e6b78"))
    for i, (x, z) in enumerate([(-48, 12), (48, 12)]):
        kids.append(box(f"LoungeBench{i}", [x, 0.25, z], [4, 0.5, 0.8], "Bench", "#5e6b78"))
    kids.append(box("HallBoard", [0, 3.2, -24], [5, 6.4, 0.3], "DepartureBoard", "#20242a"))
    kids.append(box("LoungeBoard", [0, 3.2, 37], [5, 6.4, 0.3], "DepartureBoard", "#20242a"))
    for i, (x, z) in enumerate([(-54, -30), (54, -30), (-52, -20)]):
        kids.append(box(f"HallTrolley{i}", [x, 0.7, z], [0.7, 1.4, 1.4], "Trolley", "#8a9099"))
    for i, x in enumerate(GATES):
        kids.append(box(f"GateDesk{i}", [x + 5, 0.55, 46], [2.4, 1.1, 0.8], "GateDesk", "#6a5a4a"))
    # Baggage hall: two carousels.
    kids.append(box("Carousel0", [82, 0.5, 18], [14, 1.0, 3], "Carousel", "#4a4a4a"))
    kids.append(box("Carousel1", [82, 0.5, 36], [14, 1.0, 3], "Carousel", "#4a4a4a"))
    # Apron: the airliner with its stairs, baggage carts, the cargo loader.
    kids.append(box("Airliner", [0, 3, 88], [44, 6, 6], "Airliner", "#f4f6f8"))
    kids.append(box("Stairs", [-8, 1.5, 82.5], [3, 3, 5], "Stairs", "#c0c4c8"))
    for i, x in enumerate([-30, -24, 24, 40]):
        kids.append(box(f"BaggageCart{i}", [x, 0.6, 70], [3, 1.2, 1.6], "BaggageCart", "#3d6b3d"))
    kids.append(box("CargoLoader", [14, 1.2, 80], [4, 2.4, 6], "CargoLoader", "#e0b030"))
    # The airliner's swept wings (where its model's outline lands in the Airliner box above), 2 m up, two boxes
    # each: a body only (no look, so not in the walkable mesh) that the follow camera's wall check meets, so that
    # the camera comes in under a wing instead of looking down through it. Nobody is tall enough to touch them.
    for i, (x, z, w, d) in enumerate([(1.05, 82.2, 8.5, 9.0), (0, 73.25, 5.2, 8.9), (1.05, 93.8, 8.5, 9.0), (0, 102.75, 5.2, 8.9)]):
        kids.append({"name": f"AirlinerWing{i}", "position": [x, 2.2, z], "components": [{"type": "BoxCollider", "size": [w, 0.5, d]}]})
    # Its engines hang down to the apron: solid, and part of the walkable mesh's obstacles like any other body
    # standing on the floor ("Body": drawn by the airliner's own model).
    for i, z in enumerate([81.7, 94.3]):
        kids.append(box(f"AirlinerEngine{i}", [3.6, 1.2, z], [4.0, 2.3, 2.3], "Body", "#f4f6f8"))
    # The apron's dressing (src/art/dressing.cpp, in this layout's metres): two tugs, a fuel truck by the north
    # wing, a stair truck in the north-west corner, cones and the stand's paint. Each vehicle and cone gets a body; all of them stand clear of the chases' loop round the airliner, the way out through the
    # fence gap, the strip along the gates, the way from the gates to the carts and to the east corner, and the
    # open ground in the apron's south-west corner where tests/dog_steering_test.cpp runs the dog.
    kids.append({"name": "ApronDressing", "position": [0, 2.3, 83], "components": [vis("ApronDressing", [140, 4.6, 66], "#ffffff")]})
    apron_bodies = [("Tug0", [-34.2, 0.95, 70], [2.6, 1.9, 1.5]), ("Tug1", [19.5, 0.95, 75.5], [2.6, 1.9, 1.5]),
                    ("FuelTruck", [-7.0, 1.5, 101], [8.0, 3.0, 2.5]),
                    ("StairTruck", [-58.0, 2.0, 103.6], [2.2, 4.0, 6.6])]
    apron_bodies += [(f"Cone{i}", [x, 0.38, z], [0.45, 0.75, 0.45])
                     for i, (x, z) in enumerate([(0.5, 67.6), (0.5, 108.6), (-12, 99), (-12, 103), (-2, 103)])]
    for name, pos, size in apron_bodies:
        kids.append(box(f"Apron{name}", pos, size, "Body", "#f0b030"))
    return {"name": "Airport", "children": kids}

def cabin():
    """A wide-body cabin: two aisles (x = CABIN_X -+ CABIN_AISLE) either side of a centre seat block, with
    cross-aisles at the back galley, amidships and in front of the cockpit door."""
    L, W, A = CABIN_LEN, CABIN_HALF_WIDTH, CABIN_AISLE
    kids = [floor("CabinFloor", CABIN_X - W, CABIN_X + W, 0, L, "CabinFloor", "#6a6f8a")]
    kids += wall_z("CabinWallL", CABIN_X - W, 0, L, [], h=2.6, kind="CabinWall", color="#e8e8ee")
    kids += wall_z("CabinWallR", CABIN_X + W, 0, L, [], h=2.6, kind="CabinWall", color="#e8e8ee")
    kids += wall_x("CabinBack", 0, CABIN_X - W, CABIN_X + W, [], h=2.6, kind="CabinWall", color="#e8e8ee")
    kids.append(box("CockpitDoor", [CABIN_X, 1.3, L], [2 * W, 2.6, 0.4], "CockpitDoor", "#9a9aa8"))
    # The airliner round the cabin, seen in the opening shot: nose, tail and wings outside the walls; a look only.
    kids.append(box("AirlinerHull", [CABIN_X, 1.3, L / 2], [2 * W + 0.4, 2.6, L + 0.4], "AirlinerHull", "#f4f6f8", solid=False))
    # The ceiling with its overhead bins: a look only (no collider), seen from below.
    kids.append(box("CabinCeiling", [CABIN_X, 2.6 - 0.275, L / 2], [2 * W, 0.55, L], "CabinCeiling", "#f2f2f4", solid=False))
    side = W - 0.2 - 1.3  # centre of the window seat blocks, 2.6 m wide, against the walls
    kids.append(box("Lavatory0", [CABIN_X - side, 1.2, 2], [2.4, 2.4, 2.4], "Lavatory", "#d8d8e0"))
    kids.append(box("Lavatory1", [CABIN_X + side, 1.2, 2], [2.4, 2.4, 2.4], "Lavatory", "#d8d8e0"))
    kids.append(box("GalleyCounter", [CABIN_X, 0.5, 2], [2.4, 1.0, 2.4], "Galley", "#b0b0b8"))
    # Amidships a galley, a lavatory and the centre galley between the aisles split the cabin into two sections:
    # the aisles meet only at the back and in front of the cockpit door.
    kids.append(box("MidGalley", [CABIN_X - side, 0.5, 32], [2.6, 1.0, 3], "Galley", "#b0b0b8"))
    kids.append(box("Lavatory2", [CABIN_X + side, 1.2, 32], [2.4, 2.4, 2.4], "Lavatory", "#d8d8e0"))
    kids.append(box("CentreGalley", [CABIN_X, 0.5, 32], [2 * (CABIN_AISLE - 1.0), 1.0, 8.4], "Galley", "#b0b0b8"))
    # The cabin's dressing (src/art/dressing.cpp): window shades, the bins' doors, path and reading lights, the
    # galley curtains tied back against the lavatories and galleys; nothing of it stands in an aisle.
    kids.append({"name": "CabinDressing", "position": [CABIN_X, 1.3, L / 2], "components": [vis("CabinDressing", [2 * W, 2.6, L], "#ffffff")]})
    rows = [z for z in range(11, int(L) - 2, 2) if abs(z - 32) > 3]
    centre = 2 * (A - 1.0)  # the centre block leaves each aisle 2 m wide
    for i, z in enumerate(rows):
        kids.append(box(f"CabinSeatRowL{i}", [CABIN_X - side, 0.5, z], [2.6, 1.0, 0.9], "CabinSeatRow", "#3a4a8a"))
        # The centre rows stand close (0.2 m apart): no way through between the aisles.
        kids.append(box(f"CabinSeatRowC{i}", [CABIN_X, 0.5, z], [centre, 1.0, 1.8], "CabinSeatRow", "#3a4a8a"))
        kids.append(box(f"CabinSeatRowR{i}", [CABIN_X + side, 0.5, z], [2.6, 1.0, 0.9], "CabinSeatRow", "#3a4a8a"))
    return {"name": "Cabin", "children": kids}

DOG_COLORS = ["#c48a3a", "#2b2b2b", "#e8e0d0", "#8a5a3a"]

def dog(name, i, camera, airplane):
    speed = CABIN_DOG_SPEED if airplane else 7.0
    o = {"name": name, "active": False, "position": [0, 0, 0], "components": [
        vis(f"Dog{i + 1}", [0.6, 0.7, 1.1], DOG_COLORS[i]),
        {"type": "Animator", "kind": "Dog", "runSpeed": speed},
        {"type": "ThirdPersonController", "runSpeed": speed, "turnSpeed": 720, "camera": camera},
        {"type": "Player", "AttackButton": f"{CONTROLS}/AttackButton", "BarkButton": f"{CONTROLS}/BarkButton",
         "PickBagButton": f"{CONTROLS}/PickBagButton", "Bag": f"Dogs/{name}/CarriedBag"}],
        "children": [
            {"name": "CarriedBag", "active": False, "position": [0, 0.45, 0.75], "components": [vis("Bag", [0.45, 0.3, 0.25], BAG_COLOR)]},
            {"name": "OfficerPoint", "position": [1.8, 0, -1.4]}]}
    return o

def dogs():
    kids = []
    for i in range(4):
        kids.append(dog(f"Dog{i + 1}", i, f"Cameras/DogCamera{i + 1}", False))
    for i in range(4):
        kids.append(dog(f"AirDog{i + 1}", i, f"Cameras/AirDogCamera{i + 1}", True))
    for i in range(4):
        kids.append({"name": f"DummyDog{i + 1}", "active": False, "components": [vis(f"Dog{i + 1}", [0.6, 0.7, 1.1], DOG_COLORS[i])]})
    return {"name": "Dogs", "children": kids}

def cameras():
    """Per dog, the follow camera of the ground missions and the lower, closer one of the cabin."""
    kids = []
    for i in range(4):
        kids.append({"name": f"DogCamera{i + 1}", "active": False, "components": [
            {"type": "Camera", "fieldOfView": 55, "nearClip": 0.2},
            {"type": "FollowCamera", "target": f"Dogs/Dog{i + 1}"}]})
        kids.append({"name": f"AirDogCamera{i + 1}", "active": False, "position": [CABIN_X, 1.6, 0], "components": [
            # The cabin is closed all round (ceiling, walls, floor): no sky to draw behind it, a plain clear.
            {"type": "Camera", "fieldOfView": 62, "nearClip": 0.1, "sky": False, "clearColor": [0.91, 0.91, 0.93]},
            {"type": "FollowCamera", "preset": "airplane", "target": f"Dogs/AirDog{i + 1}"}]})
    return {"name": "Cameras", "children": kids}

def fades():
    """BlackIn and BlackOut, full-screen on their own canvas over the interface; each eases its alpha when shown."""
    def fade(name, start, end, time):
        return ui_el(name, [0, 0], [1280, 720], [{"type": "Image", "color": [0, 0, 0, start]},
                                                 {"type": "FadeOverlay", "from": start, "to": end, "duration": time}],
                     active=False, stretch=True)
    return {"name": "Fades", "components": [{"type": "Canvas", "sortOrder": 50}],
            "children": [fade("BlackIn", 0.0, 1.0, 0.6), fade("BlackOut", 1.0, 0.0, 1.0)]}

def ui_el(name, pos, size, comps=None, active=True, scale=None, kids=None, anchor=None, stretch=False):
    el = {"type": "UIElement", "size": size}
    if anchor: el["anchor"] = anchor
    if stretch: el["stretch"] = True
    o = {"name": name, "position": [pos[0], pos[1], 0], "components": [el]}
    if comps: o["components"] += comps
    if not active: o["active"] = False
    if scale is not None: o["scale"] = scale
    if kids: o["children"] = kids
    return o

def sound():
    def src(name, clip, loop, group, active=False, play=True):
        o = {"name": name, "components": [dict({"type": "AudioSource", "loop": loop, "playOnAwake": play, "output": group}, **({"clip": clip} if clip else {}))]}
        if not active: o["active"] = False
        return o
    return {"name": "SoundManager", "components": [{"type": "SoundManager",
            "MainBackgroundLoop": "SoundManager/MenuLoop", "GamePlayLoop": "SoundManager/GamePlayLoop",
            "FireSound": "SoundManager/FireSound", "SoundEffects": "SoundManager/SoundEffects",
            "ButtonClick": "button_click", "DogBark": "dog_bark", "MetalBeep": "metal_beep", "FailureClip": "failure",
            "MusicVolume": "GameMixer/Music", "GameSound": "GameMixer/GameSound"}],
            "children": [src("MenuLoop", "menu_music", True, "GameMixer/Music"),
                         src("GamePlayLoop", "mission_music", True, "GameMixer/Music"),
                         src("FireSound", "success", False, "GameMixer/GameSound"),
                         src("SoundEffects", None, False, "GameMixer/GameSound", active=True, play=False)]}

def shared():
    n = lambda fmt: [fmt.format(i) for i in range(1, 5)]
    manager = {"name": "LevelManager", "components": [{"type": "LevelManager",
        "DogControls": CONTROLS, "BlackIn": "Fades/BlackIn", "BlackOut": "Fades/BlackOut", "Arrow": "Arrow",
        "Dogs": n("Dogs/Dog{}"), "DogsForAirplaneLevels": n("Dogs/AirDog{}"), "DummyDogs": n("Dogs/DummyDog{}"),
        "PoliceManTargets": n("Dogs/Dog{}/OfficerPoint"), "DogsCameras": n("Cameras/DogCamera{}"),
        "DogsCamerasForAirplaneLevels": n("Cameras/AirDogCamera{}"),
        "Levels": [f"Mission{i:02d}" for i in range(1, 16)]}]}
    # The arrow's look is a thick chevron; in the cabin ArrowInView brings it down in front of the camera it hovers over.
    arrow = {"name": "Arrow", "active": False, "components": [vis("Arrow", [0.9, 0.2, 0.8], "#ffd000"), {"type": "ArrowFollowTarget"},
                                                              {"type": "ArrowInView", "ahead": 4.4, "below": 0.6, "scale": 0.6}]}
    # The dog's nose: a sniff shows paw prints along the route to the current target (one per mission scene).
    scent = {"name": "ScentTrail", "components": [{"type": "ScentTrail", "showSeconds": 4.0, "printSpacing": 0.7}]}
    daylight = {"name": "Daylight", "components": [{"type": "ArtDaylight"}]}
    # The mission interface is content/ui/play_ui.json, built by the scene builder into this file's references.
    return {"objects": [sound(), daylight, fades(), airport(), cabin(), dogs(), cameras(), arrow, scent, manager]}

# ---------------------------------------------------------------------------------------------------------
# Missions

def point(name, p):
    return {"name": name, "position": [p[0], 0, p[1]]}

def person(name, p, kind, color, tag=None, comps=None, active=True, yaw=0):
    o = {"name": name, "position": [p[0], 0, p[1]], "rotation": [0, yaw, 0], "components": [vis(kind, [0.6, 1.8, 0.4], color)] + (comps or [])}
    if tag: o["tag"] = tag
    if not active: o["active"] = False
    return o

def suspect(root, p, kind, speed, points, walking, yaw=0):
    """The mission's suspect: solid capsule (the dog's attack ray meets it), agent, animator, walker, marker."""
    return person("Suspect", p, kind, "#a02020" if kind == "Criminal" else "#603080", "SuspeciousMan", [
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "NavAgent", "speed": speed, "acceleration": 20, "angularSpeed": 540, "enabled": walking},
        {"type": "Animator", "kind": "Suspect"},
        {"type": "Patrol", "points": [f"{root}/Route/P{i}" for i in range(len(points))], "enabled": walking},
        {"type": "MinimapMarker", "on": False}], yaw=yaw)

def trigger(name, p, size, tag, kind=None, y=1.0):
    comps = [{"type": "BoxCollider", "size": size, "isTrigger": True}]
    return {"name": name, "tag": tag, "position": [p[0], y, p[1]], "components": comps}

def traveller(name, p, look=False):
    comps = [{"type": "BoxCollider", "size": [0.6, 1.8, 0.4], "center": [0, 0.9, 0]}]
    if look: comps.append({"type": "LookAt"})
    return person(name, p, "Traveller", "#4a7ab0", None, comps)

def walker(name, pts, speed=1.2, pause=2.0):
    """A traveller who walks between pts (x, z) at `speed` m/s and stands `pause` s at each: solid, moved by
    his Traveller component (not a Patrol, not a suspect), kinematic so that he shoulders the dog aside."""
    (x0, z0), (x1, z1) = pts[0], pts[1]
    yaw = round(math.degrees(math.atan2(x1 - x0, z1 - z0)), 1)
    return person(name, pts[0], "Traveller", "#4a7ab0", None, [
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "Animator", "kind": "Suspect", "walkSpeed": speed},
        {"type": "Traveller", "points": [[x, 0, z] for x, z in pts], "speed": speed, "pause": pause}], yaw=yaw)

def walkers(prefix, routes):
    """Several travellers, each [(x, z), ...]; speeds 1.0-1.5 m/s and pauses 1.5-3 s vary by index."""
    return [walker(f"{prefix}{i}", r, speed=round(1.0 + 0.5 * ((i * 7) % 11) / 10, 2), pause=1.5 + (i * 5 % 7) / 4)
            for i, r in enumerate(routes)]

# The looks of people walking in a group (Visual.variant, see src/art/people.cpp): two pulling a wheeled case, one
# with a backpack, one more with a case. Every group shares these four, so that a mission's groups add at most
# four looks to what the renderer draws.
GROUP_LOOKS = [13, 10, 8, 14]
# Where each walks in his group: (aside, behind) in metres from the leader; aside is toward +z while the leader
# walks toward +x (toward -x while he walks toward +z).
FAMILY = [(0, 0), (0.8, 0), (0, 1.1), (0.8, 1.1)]
TRIO = [(0, 0), (0.8, 0), (0.4, 1.1)]
PAIR = [(0, 0), (0.8, 0)]

def _unit(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dz)
    return (dx / n, dz / n)

def group_round(route, aside, behind):
    """A member's round: the leader's points each shifted `aside` (to the leader's left on the way in) and `behind`
    (back along the way in). A round of two points (there and back) shifts both by the first leg's offset, as a
    group that turns round keeps its places; longer rounds use the mitre of the two legs at each corner."""
    n = len(route)
    out = []
    for i, p in enumerate(route):
        if n == 2:
            d = _unit(route[0], route[1])
            side, back = (-d[1], d[0]), d
        else:
            din, dout = _unit(route[i - 1], p), _unit(p, route[(i + 1) % n])
            nin, nout = (-din[1], din[0]), (-dout[1], dout[0])
            m = (nin[0] + nout[0], nin[1] + nout[1])
            ml = math.hypot(*m)
            if ml < 0.1:
                side = nin
            else:
                cos_half = max((m[0] * nin[0] + m[1] * nin[1]) / ml, 0.5)
                side = (m[0] / ml / cos_half, m[1] / ml / cos_half)
            back = din
        out.append((round(p[0] + aside * side[0] - behind * back[0], 2), round(p[1] + aside * side[1] - behind * back[1], 2)))
    return out

def group(root, name, route, members, speed, pause=2.5):
    """Travellers walking together (a family, colleagues): the first leads along `route`; each other member walks
    his own round beside or behind him (group_round) at the leader's pace, as src/mission/traveller.h describes."""
    out = []
    for k, (aside, behind) in enumerate(members):
        w = walker(f"{name}{'ABCD'[k]}", group_round(route, aside, behind), speed=speed, pause=pause)
        w["components"][0]["variant"] = GROUP_LOOKS[k]
        if k > 0:
            w["components"][-1]["leader"] = f"{root}/Travellers/{name}A"
        out.append(w)
    return out

_WALLS = []

def wall_footprints():
    """The (x0, x1, z0, z1) of the airport's walls, glass walls and fences (a railing is low enough to look over)."""
    if _WALLS:
        return _WALLS
    out = _WALLS
    for o in airport()["children"]:
        c = o["components"][0]
        if c.get("type") == "Visual" and c["kind"] in ("Wall", "GlassWall", "Fence") and len(o["components"]) > 1:
            (x, _, z), (sx, _, sz) = o["position"], c["size"]
            out.append((x - sx / 2, x + sx / 2, z - sz / 2, z + sz / 2))
    return out

def through_wall(a, b, walls):
    """Whether the ground-plane segment a -> b (x, z) crosses a wall's footprint."""
    for i in range(41):
        t = i / 40
        x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        if any(x0 <= x <= x1 and z0 <= z <= z1 for x0, x1, z0, z1 in walls):
            return True
    return False

def opening_camera(root, start, yaw, wide, airplane):
    """The opening shot: from a wide view of the mission's area down to where the dog's follow camera will be,
    in the 3 s before the fade, looking at the dog's start."""
    f = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
    if airplane:
        # High over the tail, then down through the cabin's open top a little behind the dog: the airliner's
        # tail cone and fin stand behind the back wall, so the shot must not come in low from behind.
        dist, height = 3.4, 1.55
        mid = [start[0] + 1.5, 6.0, start[1] - f[1] * 2.5]
    else:
        # Ground missions: from high behind the dog and off to one side, a descending push-in along its heading,
        # so the shot never passes over the dog (which would look straight down).
        dist, height = 6.0, 3.0
        wide = [start[0] - f[0] * 30 + f[1] * 12, 24.0, start[1] - f[1] * 32 - f[0] * 12]
        mid = [start[0] - f[0] * 14 + f[1] * 4, 12.0, start[1] - f[1] * 14 - f[0] * 4]
        # A dog starting with a wall close behind it: the shot ends in front of the wall, where the follow
        # camera's own wall check will put it, and comes down to there steeply from high over the wall instead
        # of ending outside the building looking at the wall's back.
        walls = wall_footprints()
        while dist > 2.0 and through_wall(start, (start[0] - f[0] * dist, start[1] - f[1] * dist), walls):
            dist -= 0.5
        if dist < 6.0:
            mid = [start[0] - f[0] * dist + f[1] * 4, 12.0, start[1] - f[1] * dist - f[0] * 4]
    end = [start[0] - f[0] * dist, height, start[1] - f[1] * dist]
    points = [list(wide), mid, end]
    wide = [round(v, 2) for v in wide]
    return {"name": "StartCamera", "position": wide, "components": [
        {"type": "Camera", "fieldOfView": 55 if not airplane else 62, "nearClip": 0.15},
        {"type": "PathCamera", "points": [[round(v, 2) for v in p] for p in points], "duration": 3.0,
         "lookAt": f"{root}/DogStart"}]}

def mission(num, kind, flags, children, start, start_yaw, camera_from, people=()):
    root = f"Mission{num:02d}"
    if people:
        children = children + [{"name": "Travellers", "children": list(people)}]
    data = {"type": "LevelsData", "StartCamera": f"{root}/StartCamera", "DogStartPoint": f"{root}/DogStart"}
    data.update(flags)
    kids = [opening_camera(root, start, start_yaw, camera_from, kind == "airplane"),
            {"name": "DogStart", "position": [start[0], 0, start[1]], "rotation": [0, start_yaw, 0]}] + children
    return {"mission": num, "kind": kind, "objects": [{"name": root, "active": False, "components": [data], "children": kids}]}

SUSPECT_FLAGS = {"IsSuspiciousManGetLevel": True}

def chase(num, kind, start, yaw, sus, speed, route, exit_p, exit_size, props, officer=None, people=()):
    root = f"Mission{num:02d}"
    flags = dict(SUSPECT_FLAGS, CriminalTarget=f"{root}/Suspect", ArrowTarget=f"{root}/Suspect", IsHitLevel=True)
    kids = [suspect(root, sus, "Criminal", speed, route, walking=False),
            {"name": "Route", "children": [point(f"P{i}", p) for i, p in enumerate(route)]},
            trigger("HiddenPoint", exit_p, exit_size, "HiddenPoint"),
            {"name": "Props", "children": props}]
    if officer:
        flags["IsPoliceManMoving"] = True
        kids.append(person("Officer", officer, "Officer", "#1a2a5a", None, [
            {"type": "Animator", "kind": "Officer"}, {"type": "PolicemanMovement", "speed": 6.5}]))
    return mission(num, kind, flags, kids, start, yaw, [start[0] + 18, 26, start[1] - 22], people)

def planting(num, start, yaw, sus, speed, route, area_p, area_size, props, exit_p=None, bag_p=None, people=()):
    root = f"Mission{num:02d}"
    flags = dict(SUSPECT_FLAGS, CriminalTarget=f"{root}/Suspect", ArrowTarget=f"{root}/Suspect")
    kids = [suspect(root, sus, "Criminal", speed, route, walking=True),
            {"name": "Route", "children": [point(f"P{i}", p) for i, p in enumerate(route)]},
            trigger("CriminalArea", area_p, area_size, "CriminalArea"),
            {"name": "Props", "children": props}]
    if bag_p:
        kids.append({"name": "PlantedBag", "position": [bag_p[0], 0, bag_p[1]], "components": [vis("Bag", [0.5, 0.4, 0.3], BAG_COLOR)]})
    if exit_p:
        kids.append(trigger("HiddenPoint", exit_p, [3, 2, 2], "HiddenPoint"))
    return mission(num, "planting", flags, kids, start, yaw, [start[0] - 18, 24, start[1] - 20], people)

def bag_search(num, start, yaw, bag, officer, decoys, props, people=()):
    root = f"Mission{num:02d}"
    flags = {"IsBagPickLevel": True, "ArrowTarget": f"{root}/Bag", "PoliceMan": f"{root}/PoliceMan"}
    kids = [{"name": "Bag", "tag": "Bag", "position": [bag[0], 0, bag[1]], "components": [
                vis("Bag", [0.5, 0.4, 0.3], BAG_COLOR), {"type": "BoxCollider", "size": [1.6, 1.2, 1.6], "center": [0, 0.6, 0], "isTrigger": True},
                {"type": "MinimapMarker", "on": False}]},
            person("PoliceMan", officer, "Officer", "#1a2a5a", "PoliceMan", [
                {"type": "Animator", "kind": "Officer"},
                {"type": "BoxCollider", "size": [1.6, 2.0, 1.6], "center": [0, 1.0, 0], "isTrigger": True},
                # The goal once the bag is picked up: the pick-up switches this on and the bag's off.
                {"type": "MinimapMarker", "icon": "icon_person", "color": [0.18, 0.44, 0.95], "on": False}], active=False),
            {"name": "Props", "children": props + [
                {"name": f"Suitcase{i}", "position": [p[0], 0.35, p[1]], "components": [vis("Suitcase", [0.7, 0.7, 0.35], c)]}
                for i, (p, c) in enumerate(decoys)]}]
    return mission(num, "bag", flags, kids, start, yaw, [start[0] + 6, 24, start[1] - 22], people)

def airplane(num, start, sus, speed, route, props, people=()):
    root = f"Mission{num:02d}"
    flags = dict(SUSPECT_FLAGS, CriminalTarget=f"{root}/Suspect", ArrowTarget=f"{root}/Suspect", IsAirplaneLevel=True)
    kids = [suspect(root, sus, "Hijacker", speed, route, walking=True),
            {"name": "Route", "children": [point(f"P{i}", p) for i, p in enumerate(route)]},
            {"name": "Props", "children": props}]
    return mission(num, "airplane", flags, kids, start, 0, [CABIN_X + 7, 16, start[1] - 14], people)

X = CABIN_X
CL = CABIN_LEN
L_, R_ = CABIN_X - CABIN_AISLE, CABIN_X + CABIN_AISLE  # the cabin's two aisles

def barrier(name, p, length, along_z=False):
    """A line of queue barrier (belt posts), 1 m high: the dog goes round it, not over."""
    return box(name, [p[0], 0.5, p[1]], [length, 1.0, 0.2], "QueueBarrier", "#3c4a5a", yaw=90 if along_z else None)

def trolley(name, p):
    return box(name, [p[0], 0.7, p[1]], [0.7, 1.4, 1.4], "Trolley", "#8a9099")

# Tuning (the bot's play time, see make demo and tests/mission_tuning_test.cpp): the dog runs 7 m/s, so a chase
# lasts about the dog's path to the suspect over (7 - flee speed) — but only where the dog cannot cut a corner:
# in the open a pursuer gains at every turn, so the fast chases run loops whose turns are walls (the two street
# doors, the airliner, the cabin's centre seats). The exit's distance along the route sets how much of a threat
# he is; a metal detector slows a fleeing suspect to 3 m/s, so lanes come late in a chase. A bag search lasts
# the two legs (start to bag, bag to officer) over 7 m/s plus the 1.5 s pick-up. Difficulty rises along the
# list: later missions start the dog farther away, with faster suspects, longer legs, more people and barriers
# in the way, and the exit closer behind the catch.
MISSIONS = [
    # 1 check-in hall: tutorial chase; he waits for the skip, then runs (3 m/s) round the desks to the taxi rank;
    # the dog starts at the far end of the hall.
    chase(1, "running", (-52, -32), 90, (26, -8), 3.2,
          [(30, -8), (50, -8), (50, -30), (20, -34), (-20, -34), (-52, -30), (-40, -37), (-40, -46)],
          (-40, -47), [4, 2, 2], [traveller("Traveller0", (-30, -24), look=True)],
          people=walkers("Walker", [[(-20, -30), (-20, -20), (-4, -20)], [(6, -36), (6, -22)],
                                    [(30, -24), (44, -24)], [(-46, -10), (-26, -8)]])),
    # 2 departure lounge: a man leaves a bag by the seats and walks between the gates; no exit on his loop.
    # The dog comes from the check-in hall, through security.
    planting(2, (40, -30), 0, (-30, 27), 1.3, [(-30, 27), (-50, 46), (-10, 46), (30, 46), (50, 38), (30, 27), (-10, 27)],
             (0, 9), [50, 2, 6], [traveller("Traveller0", (46, 15), look=True)], bag_p=(-34, 23),
             people=walkers("Walker", [[(10, 12), (10, 26), (28, 26)], [(-20, 16), (-4, 16)], [(40, 14), (40, 28)],
                                       [(-45, 37), (-25, 37)]])),
    # 3 baggage hall: the bag among suitcases behind the far carousel; the officer at the hall entrance; the dog
    # starts in the check-in hall and comes through security and the lounge.
    bag_search(3, (-50, -30), 0, (92, 39.6), (64, 12),
               [((78, 39.6), "#704020"), ((86, 39.6), "#205070"), ((90, 15), "#506020"), ((74, 20), "#602020")],
               [trolley("Trolley0", (70, 30)), trolley("Trolley1", (94, 26))],
               people=walkers("Walker", [[(70, 24), (94, 24)], [(72, 42), (96, 44)], [(66, 10), (66, 46)],
                                         [(30, 18), (50, 20)]])),
    # 4 check-in hall to the car park: a killer flees from a crowd, out to the street, in again by the taxi rank
    # and round the hall once more to the car park (5.8 m/s); the two street doors are the only ways round, so
    # the dog, starting behind him with its officer, cannot cut across.
    chase(4, "killer", (-56, -30), 90, (14, -30), 5.8,
          [(40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (40, -30), (40, -36), (40, -44), (50, -54), (56, -58)],
          (56, -58), [4, 2, 4], [traveller(f"Crowd{i}", (10 + i * 1.5, -26)) for i in range(4)], officer=(-58, -32),
people=walkers("Walker", [[(-20, -28), (-20, -18)], [(0, -36), (20, -36)], [(30, -8), (44, -6)],
                                    [(40, -44), (30, -56)]])),
    # 5 cabin: the hijacker walks round the centre seats (up one aisle, down the other); passengers stand up and
    # walk the aisles.
    airplane(5, (X, 6), (L_, 45), 1.2, [(L_, CL - 1.5), (R_, CL - 1.5), (R_, 8), (L_, 8)], [],
             people=walkers("Passenger", [[(R_, 14), (R_, 28)], [(L_ + 0.4, 12), (L_ + 0.4, 26)], [(L_ - 0.3, 18), (L_ - 0.3, 28)],
                                          [(R_ - 0.3, 40), (R_ - 0.3, 50)], [(L_, 40), (L_, 46)]])),
    # 6 airside gates: a thief runs along the gates, out and in again through the glass wall, down a security
    # lane (its detector beeps and slows him), round a belt and back up through the next lane to a staff door;
    # the dog and officer start in the baggage hall.
    chase(6, "running", (90, 40), 270, (30, 44), 5.2,
          [(-45, 44), (-50, 50), (-50, 56), (-30, 56), (-30, 50), (-30, 44), (-15, 10), (-15, -3), (-10, -8), (-5, -3),
           (-5, 14), (-40, 20), (-52, 30), (-66, 30)],
          (-66, 30), [3, 2, 4], [traveller("Traveller0", (-30, 40), look=True)], officer=(92, 42),
          people=walkers("Walker", [[(-30, 54), (-30, 44), (-20, 40)], [(10, 54), (10, 42)], [(20, 40), (40, 36)],
                                    [(70, 20), (90, 20)]])),
    # 7 security checkpoint: a man with a bag queues round the lounge, passes a metal detector and runs for the
    # taxi rank; the dog starts in the service yard and zigzags through the roped-off baggage hall, and he runs
    # as soon as it comes out of the hall's south door.
    planting(7, (104, 45), 270, (-5, 44), 1.4, [(-12, 38), (-30, 37), (-50, 30), (-30, 16), (-8, 16), (-5, 10), (-5, -2), (-20, -10),
                                                  (-40, -30), (-40, -44), (-40, -50)],
             (64, 16), [6, 2, 8], [traveller("Traveller0", (-8, 14)), traveller("Traveller1", (-2, 14)),
                                   # the baggage hall roped off for cleaning: the dog zigzags to its south door
                                   barrier("Rope0", (92, 31), 38, along_z=True), barrier("Rope1", (68, 24.5), 39, along_z=True),
                                   barrier("Rope2", (61, 40), 6, along_z=True)],
             exit_p=(-40, -49),
             people=walkers("Walker", [[(-10, 30), (10, 30)], [(-6, 8), (-6, 18)], [(-20, -16), (-30, -26)],
                                       [(96, 40), (96, 10)], [(80, 10), (80, 44)], [(64, 44), (64, 20)]])),
    # 8 departure lounge: the bag under the far seat row among travellers; the officer at gate A4; the dog
    # starts at the car park end of the street.
    bag_search(8, (56, -58), 0, (-44, 41.3), (10, 48),
               [((-20, 33.3), "#704020"), ((40, 33.3), "#205070"), ((20, 41.3), "#506020"), ((-36, 41.3), "#602020")],
               [traveller("Traveller0", (-36, 38), look=True), traveller("Traveller1", (26, 38))],
               people=walkers("Walker", [[(20, 10), (20, 26)], [(-36, 37), (-48, 37)], [(-30, 27), (-46, 27)],
                                         [(14, 40), (14, 30)], [(15, -6), (15, 12)]])),
    # 9 apron: a killer (6.75 m/s) runs laps close round the airliner, then to the fence gap; the dog starts
    # behind him off the tail, and the airliner is too long to cut across.
    chase(9, "killer", (-32, 84), 90, (2, 84), 6.75,
          [(24, 84), (24, 92.5), (-24, 92.5), (-24, 84), (24, 84), (24, 92.5), (-24, 92.5), (-24, 84), (24, 84), (24, 92.5), (-24, 92.5), (-24, 84), (24, 84), (24, 92.5), (-24, 92.5), (-24, 84), (24, 84), (24, 92.5), (28, 104), (30, 112), (30, 116)],
          (30, 116), [3, 2, 2], [], officer=(-34, 82),
          people=walkers("Walker", [[(-10, 56), (-10, 66)], [(-40, 66), (-40, 56)], [(40, 60), (20, 60)],
                                    [(-8, 76), (-24, 76)]])),
    # 10 check-in hall: several decoys; the bag behind the far desks; the officer far from it, out on the apron
    # beyond gate A6.
    bag_search(10, (58, -58), 0, (-40, -12.4), (64, 104),
               [((-12, -12.4), "#704020"), ((12, -12.4), "#205070"), ((36, -12.4), "#506020"), ((-36, -22), "#602020")],
               [traveller("Traveller0", (-40, -24), look=True)],
               people=walkers("Walker", [[(-20, -10), (-34, -8)], [(0, -12), (0, 0)], [(20, -20), (28, -30)],
                                         [(30, 14), (44, 30)]])),
    # 11 arrivals: a man drops a bag on a carousel and walks out across the lounge and through a detector into the
    # hall and back; the dog starts on the street, and the lanes are roped off from the hall but at its east end.
    planting(11, (-50, -56), 0, (70, 27), 1.5, [(70, 27), (95, 27), (95, 44), (66, 44), (57, 40), (40, 30), (15, 14), (15, -2), (30, -8), (15, 12), (40, 30), (57, 40), (66, 44)],
             (82, 12), [30, 2, 8], [traveller("Traveller0", (92, 30)),
                                    # the security lanes roped off from the hall but at the east end
                                    barrier("Rope0", (-5, -2), 106), barrier("Rope1", (48, -6), 8, along_z=True)],
             bag_p=(82, 19.7),
             people=walkers("Walker", [[(70, 40), (90, 40)], [(66, 14), (66, 30)], [(40, 20), (46, 34)],
                                       [(10, -10), (30, -10)], [(54, -8), (54, 2)]])),
    # 12 cabin: a faster hijacker (1.9 m/s) walking round the centre seats by both galleys ahead of the dog;
    # more passengers in the aisles.
    airplane(12, (X, 6), (R_, 44), 1.9, [(R_, CL - 1.5), (L_, CL - 1.5), (L_, 8), (R_, 8), (R_, 44)], [],
             people=walkers("Passenger", [[(L_ + 0.4, 12), (L_ + 0.4, 26)], [(L_ - 0.4, 40), (L_ - 0.4, 52)], [(R_ - 0.3, 20), (R_ - 0.3, 29)],
                                           [(R_ + 0.3, 44), (R_ + 0.3, 36)], [(X, 58.5), (X - 3, 58.5)], [(R_, 33), (R_, 24)],
                                           [(R_ + 0.4, 54), (R_ + 0.4, 46)], [(X + 2, 8), (X - 2, 8)]])),
    # 13 apron: the bag on a baggage cart by the cargo loader, to be brought all the way back to the officer
    # waiting at the taxi rank, where the dog starts.
    bag_search(13, (-56, -58), 0, (40, 71.2), (-52, -56),
               [((24, 71.2), "#704020"), ((-24, 71.2), "#205070")], [],
               people=walkers("Walker", [[(20, 60), (36, 60)], [(-8, 70), (8, 74)], [(28, 44), (30, 56)],
                                         [(-20, 40), (-10, 30)]])),
    # 14 street, security, gates: the longest chase across three areas: three laps of the landside loop (6.8 m/s),
    # then up a security lane (the detector slows him) and across the lounge to gate A6.
    chase(14, "killer", (-56, -30), 90, (30, -30), 6.8,
          [(40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (5, -26), (15, -3), (15, 14), (45, 40), (50, 48), (50, 56)],
          (50, 56), [3, 2, 3], [traveller("Traveller0", (-20, -36)), traveller("Traveller1", (0, -40))], officer=(-58, -32),
          people=walkers("Walker", [[(40, -33), (40, -47)], [(-30, -20), (-30, -30)], [(0, -50), (20, -50)],
                                    [(20, 14), (40, 24)]])),
    # 15 the final chase: four laps of the landside loop as fast as the dog (6.95 m/s), travellers in both
    # street doors, then up a security lane (its detector slows him) to the staff door; the dog must cut him
    # off or wait for his break.
    chase(15, "killer", (-56, -30), 90, (34, -30), 6.95,
          [(40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (40, -30), (40, -36), (40, -44), (30, -50), (-30, -50), (-40, -44), (-40, -36), (-30, -30), (-20, -26), (-15, -3), (-15, 14), (-40, 20), (-52, 30), (-66, 30)],
          (-66, 30), [3, 2, 4], [traveller("Traveller0", (30, 12)), traveller("Traveller1", (-20, 18))], officer=(-58, -32),
          people=walkers("Walker", [[(40, -47), (40, -33)], [(-40, -33), (-40, -47)], [(10, -50), (-10, -50)],
                                    [(-10, -30), (10, -30)], [(-48, 30), (-40, 40)], [(-20, 14), (-10, 20)],
                                    [(39, -34), (41, -46)], [(-41, -46), (-39, -34)], [(-30, -52), (-20, -48)]])),
]

# Groups walking together in each mission (name, the leader's round, who walks with him, pace m/s), all in the
# mission's area but off its chase, its suspect's round and the dog's ways to the bag and the officer: the hall's
# middle and east rows, the lounge's west and east ends, the baggage hall's south wall, the apron along the
# gates. The cabin's aisles are too narrow for two abreast.
GROUPS = {
    1: [("Group0", [(-16, -25.6), (-4, -25.6)], PAIR, 1.35)],
    2: [("Group0", [(-44, 17.5), (-28, 17.5)], TRIO, 1.1)],
    3: [("Group0", [(89, 9), (97, 9)], PAIR, 1.3)],
    4: [("Group0", [(-20, -7), (-4, -7)], TRIO, 1.1)],
    6: [("Group0", [(28, -24), (44, -24)], PAIR, 1.35)],
    7: [("Group0", [(20, -26), (36, -26)], FAMILY, 1.0)],
    8: [("Group0", [(36, 14), (50, 14)], TRIO, 1.15)],
    9: [("Group0", [(-22, 53.5), (-6, 53.5)], FAMILY, 1.0)],
    10: [("Group0", [(-44, 17.5), (-28, 17.5)], PAIR, 1.3)],
    11: [("Group0", [(-46, -25), (-30, -25)], TRIO, 1.1)],
    13: [("Group0", [(-44, 17.5), (-28, 17.5)], FAMILY, 1.0), ("Group1", [(-22, 53.5), (-6, 53.5)], PAIR, 1.35)],
    14: [("Group0", [(-44, 17.5), (-28, 17.5)], TRIO, 1.1)],
    15: [("Group0", [(36, 14), (50, 14)], FAMILY, 1.0)],
}

def add_groups(m):
    root = m["objects"][0]
    travellers = next(c for c in root["children"] if c["name"] == "Travellers")
    for name, route, members, speed in GROUPS.get(m["mission"], []):
        travellers["children"] += group(root["name"], name, route, members, speed)
    return m

MISSIONS = [add_groups(m) for m in MISSIONS]

def main(out):
    os.makedirs(os.path.join(out, "scenes"), exist_ok=True)
    os.makedirs(os.path.join(out, "missions"), exist_ok=True)
    with open(os.path.join(out, "scenes", "gameplay.json"), "w") as f:
        json.dump(shared(), f, indent=1)
        f.write("\n")
    for m in MISSIONS:
        with open(os.path.join(out, "missions", f"mission{m['mission']:02d}.json"), "w") as f:
            json.dump(m, f, indent=1)
            f.write("\n")

if __name__ == "__main__":
    if len(sys.argv) > 2:
        sys.exit("usage: gen_gameplay.py [OUTPUT_FOLDER]")
    main(sys.argv[1] if len(sys.argv) == 2 else CONTENT)
