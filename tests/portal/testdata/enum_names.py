"""Prints the portal link's enumerations as the schema defines them: {enum: {value name: number}}."""
import json

import halvex.hx_gpb.HXInventoryMessages_pb2 as inventory
import halvex.hx_gpb.KioskProtocol_pb2 as kiosk

enums = {
    "MsgType": kiosk.MsgType.DESCRIPTOR,
    "KioskFileset.Status": kiosk.KioskFileset.Status.DESCRIPTOR,
    "KioskFileset.KiokInstallability": kiosk.KioskFileset.KiokInstallability.DESCRIPTOR,
    "KioskFileset.RebootMode": kiosk.KioskFileset.RebootMode.DESCRIPTOR,
    "KioskInfo.KioskFilesetType": kiosk.KioskInfo.KioskFilesetType.DESCRIPTOR,
    "ControllerState.TrackingState": kiosk.ControllerState.TrackingState.DESCRIPTOR,
    "GeoLocationError": kiosk.GeoLocationError.DESCRIPTOR,
    "LicenseAssignmentType": inventory.LicenseAssignmentType.DESCRIPTOR,
}
print(json.dumps({key: {v.name: v.number for v in d.values} for key, d in enums.items()}))
