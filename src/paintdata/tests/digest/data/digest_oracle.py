#!/usr/bin/env python3
"""Independent digest of preset trees (tool presets, smart materials, smart masks), written from the classes' field
tables and the mixing rules, not from the C++ code. Reads a JSON list of trees ({"class", "fields"}; floats as bit
patterns, 64-bit values as decimal text, strings as byte lists, matrices in storage order) and prints one 16-digit hex
digest per tree.
Usage: digest_oracle.py FILE"""
import json, sys

M = (1 << 64) - 1

# class: (base, "field kind ..."); kinds: F F2 F3 F4 I I2 I3 I4 E B U U64 M3 M4 W S P:X PA:X A:X ST:X
CLASSES = {
    'DataObjectBase': (None, 'uid U64'),
    'DataActionBase': ('DataObjectBase', 'enabled B, channelTypes U, selection W, tags U'),
    'DataActionSeparator': ('DataActionBase', 'label S'),
    'DataActionAnchor': ('DataActionSeparator', ''),
    'DataActionBrushBase': ('DataActionBase', 'opacity F, sourceTransparent PA:DataSourceBase, sourceStencil P:DataSourceBase, '
                            'brush P:DataBrush, projMatrix M3, projSamplingWrap E, projDuplicates B, stencilPostBlending B, '
                            'strokes PA:DataStroke'),
    'DataActionClone': ('DataActionBrushBase', ''),
    'DataActionDecal': ('DataActionBase', 'hits PA:DataDecalHitBase'),
    'DataActionEraser': ('DataActionBrushBase', 'eraseMode E'),
    'DataActionFill': ('DataActionSeparator', 'sources PA:DataSourceBase, projection E, uvTransformation0 ST:Data2DTransformation, '
                       'uvTransformation1 ST:Data2DTransformation, dddPosition F3, dddEulerAngles F3, dddSize F3, dddWrap E, '
                       'filtering E, uvSamplingWrap E, sideHardness F, perChannelBlending A:DataBlending, depthCulling B, '
                       'depthCullingHardness F, backfaceCulling B, backfaceCullingAngle F, backfaceCullingHardness F'),
    'DataActionFilterBase': ('DataActionSeparator', ''),
    'DataActionFilterColorSelection': ('DataActionFilterBase', 'outputColor F3, sourceBitmap P:DataBitmap, '
                                       'selectedColors A:DataColor, tolerance F, hardness F'),
    'DataActionFilterCompareOp': ('DataActionFilterBase', 'operandLeft E, operandRight E, operation E, tolerance F, hardness F, '
                                  'constantValue F, layerChannel E, perChannelBlending A:DataBlending'),
    'DataActionFilterLevels': ('DataActionFilterBase', 'levels P:DataLevels'),
    'DataActionFilterProcedural': ('DataActionFilterBase', 'procedural P:DataProcedural, inputs A:DataProceduralInput, inputMask S'),
    'DataActionGroup': ('DataActionSeparator', 'subStack P:DataStackActions, perChannelBlending A:DataBlending'),
    'DataActionPaint': ('DataActionPaintBase', ''),
    'DataActionPaintBase': ('DataActionBrushBase', 'sourceColor PA:DataSourceBase'),
    'DataActionPaintProj': ('DataActionPaintBase', ''),
    'DataActionSmudge': ('DataActionBrushBase', ''),
    'DataBitmap': ('DataObjectBase', 'urlToBitmapRes S, colorSpace E, alphaType E'),
    'DataBrush': ('DataObjectBase', 'flow F, flowJitter F, alignment E, filtering E, cullingEnabled B, cullingAngle F, brushSize F, '
                  'brushSizeSpace E, brushSizeJitter F, stampsEmitter P:DataEmitterBase'),
    'DataDecalHitBase': ('DataObjectBase', 'color F3, granularity E, viewType E, projViewInvMatrix M4, duplicateCount U, duplicateMatrix M4'),
    'DataDecalHitPunctual': ('DataDecalHitBase', 'position F2'),
    'DataDecalHitRect': ('DataDecalHitBase', 'position0 F2, position1 F2'),
    'DataEmitterBase': ('DataObjectBase', ''),
    'DataEmitterPhysics': ('DataEmitterBase', 'time F, deltaTime F, urlEmitter S, urlReceiver S, tweaksEmitter PA:DataTweakBase, '
                           'tweaksReceiver PA:DataTweakBase, source E'),
    'DataEmitterStroke': ('DataEmitterBase', 'spacing F, positionJitter F, aspectRatio F, aspectRatioJitter F, rotation F, '
                          'rotationJitter F, followPath B, pressure2Size F, pressure2Flow F, tilt2AspectRatio F'),
    'DataLevels': ('DataObjectBase', 'inputMinimum F3, inputMaximum F3, gamma F3, outputMinimum F3, outputMaximum F3, clamp E'),
    'DataProcedural': ('DataObjectBase', 'urlToTvsRes S, outputs A:DataProceduralOutput, outputIdentifierAlpha S, '
                       'tweaks PA:DataTweakBase, sourcesInputs PA:DataProceduralInputsSource, monoChannelOutputIndex U'),
    'DataProceduralInputsSource': ('DataObjectBase', 'inputs A:DataProceduralInput, source P:DataSourceBase'),
    'DataReference': ('DataObjectBase', 'source W, sourceLabel S, bindings A:DataReferenceBinding'),
    'DataSourceBase': ('DataObjectBase', 'channelTypes U, opacity F'),
    'DataSourceBitmap': ('DataSourceBase', 'bitmap P:DataBitmap'),
    'DataSourceProcedural': ('DataSourceBase', 'procedural P:DataProcedural, strokeWires U, mode E, stampCycleCount U'),
    'DataSourceReference': ('DataSourceBase', 'reference P:DataReference, levels P:DataLevels, alphaMatte E, mode E'),
    'DataSourceUniform': ('DataSourceBase', 'color F3'),
    'DataSourceUniformJitter': ('DataSourceUniform', 'hslJitter F3, randomSeed U'),
    'DataStackActions': ('DataObjectBase', 'items PA:DataActionBase'),
    'DataStroke': ('DataObjectBase', 'randomSeed U, viewType E, viewMatrix M4, projectionMatrix M4, points A:DataStrokeKey, '
                   'pressure A:DataTimelineKey, tilt A:DataTimelineKey, duplicateCount U, duplicateMatrix M4, lazyDistance F, '
                   'cloneTranslation F2'),
    'DataTweakBase': ('DataObjectBase', 'identifier S'),
    'DataToolPreset': ('DataObjectBase', 'preset P:DataActionBase, preset_dataversion U, uuid S, type U'),
    'DataStackLayers': ('DataObjectBase', 'items PA:DataLayerBase'),
    'DataLayerBase': ('DataObjectBase', 'enabled B, enabledUVTileDefault B, enabledUVTileList A:DataInt2Box, label S, '
                      'maskInitial E, maskActions P:DataStackActions, maskEnabled B, perChannelBlending A:DataBlending, '
                      'colorTag E'),
    'DataLayerPaintBase': ('DataLayerBase', 'actions P:DataStackActions'),
    'DataLayerColor': ('DataLayerPaintBase', ''),
    'DataLayerGroup': ('DataLayerBase', 'subStack P:DataStackLayers, GUIcollapsedState B'),
    'DataLayerInstance': ('DataLayerBase', 'model W'),
    'DataLayersPreset': ('DataObjectBase', 'layerGroup P:DataLayerGroup, preset_dataversion U, uuid S'),
    'DataSmartMask': ('DataObjectBase', 'actionsStack P:DataStackActions, preset_dataversion U, uuid S'),
    'Data2DTransformation': (None, 'translation F2, rotation F, scale F2, GUIPivot F2, GUIScaleRatioLocked B'),
    'DataBlending': (None, 'channelTypes U, blendingMode E, opacity F'),
    'DataColor': (None, 'value F3'),
    'DataProceduralIOBase': (None, 'identifier S, identifierAlpha S, colorSpace E'),
    'DataProceduralInput': ('DataProceduralIOBase', 'channelType E'),
    'DataProceduralOutput': ('DataProceduralIOBase', 'channelTypes U'),
    'DataReferenceBinding': (None, 'source E, output E'),
    'DataStrokeKey': (None, 'type E, position F2, time F'),
    'DataTimelineKey': (None, 'type E, x F, value F'),
    'DataInt2Box': (None, 'value I2'),
}
for name, kind in (('Bool', 'B'), ('ByteArray', 'S'), ('Float', 'F'), ('Float2', 'F2'), ('Float3', 'F3'), ('Float4', 'F4'),
                   ('Int', 'I'), ('Int2', 'I2'), ('Int3', 'I3'), ('Int4', 'I4'), ('ResourceUrl', 'S')):
    CLASSES['DataTweak' + name] = ('DataTweakBase', 'value ' + kind)

TOLD_APART = {
    'DataActionBase': ['DataActionBrushBase', 'DataActionClone', 'DataActionEraser', 'DataActionPaintBase', 'DataActionPaint',
                       'DataActionPaintProj', 'DataActionSmudge', 'DataActionDecal', 'DataActionSeparator', 'DataActionAnchor',
                       'DataActionFill', 'DataActionFilterBase', 'DataActionFilterColorSelection', 'DataActionFilterCompareOp',
                       'DataActionFilterLevels', 'DataActionFilterProcedural', 'DataActionGroup'],
    'DataSourceBase': ['DataSourceBitmap', 'DataSourceProcedural', 'DataSourceReference', 'DataSourceUniform',
                       'DataSourceUniformJitter'],
    'DataTweakBase': [c for c in CLASSES if c.startswith('DataTweak') and c != 'DataTweakBase'],
    'DataDecalHitBase': ['DataDecalHitPunctual', 'DataDecalHitRect'],
    'DataEmitterBase': ['DataEmitterPhysics', 'DataEmitterStroke'],
    'DataLayerBase': ['DataLayerPaintBase', 'DataLayerColor', 'DataLayerGroup', 'DataLayerInstance'],
    'DataLayerPaintBase': ['DataLayerColor'],
}


def fnv1(name):
    h = 0xCBF29CE484222325
    for c in name.encode('ascii'):
        h = (h * 0x100000001B3) & M
        h ^= c
    return h


class Digest:
    def __init__(self):
        self.h = 0

    def combine(self, v):
        h = self.h
        self.h = h ^ ((v + 0x9E3779B9 + ((h << 6) & M) + (h >> 2)) & M)

    def string(self, data):
        for b in data:
            if b == 0:
                break
            self.combine((b - 256 if b >= 128 else b) & M)
        h = self.h
        self.h = h ^ ((((h << 6) & M) + (h >> 2) + 0x009BED104B13DC71) & M)

    def members(self, cls):
        out = []
        while cls:
            base, text = CLASSES[cls]
            out = [f.split() for f in text.split(',') if f.strip()] + out
            cls = base
        return out

    def obj(self, node, cls):
        self.combine(fnv1(cls))
        for name, kind in self.members(cls):
            self.value(kind, node['fields'][name])

    def polymorphic(self, node, declared):
        exact = node['class']
        self.obj(node, exact if exact == declared or exact in TOLD_APART.get(declared, []) else declared)

    def value(self, kind, v):
        k, _, nested = kind.partition(':')
        if k in ('F', 'U', 'E', 'B'):
            self.combine(int(v) & 0xFFFFFFFF)
        elif k in ('F2', 'F3', 'F4'):
            for x in v:
                self.combine(x)
        elif k == 'I':
            self.combine(int(v) & M)
        elif k in ('I2', 'I3', 'I4'):
            for x in v:
                self.combine(int(x) & M)
        elif k in ('U64', 'W'):
            self.combine(int(v))
        elif k in ('M3', 'M4'):
            n = 3 if k == 'M3' else 4
            for row in range(n):
                for col in range(n):
                    self.combine(v[col * n + row])
        elif k == 'S':
            self.string(v)
        elif k == 'P':
            if v is not None:
                self.polymorphic(v, nested)
        elif k == 'PA':
            for e in v:
                self.polymorphic(e, nested)
        elif k == 'A':
            for e in v:
                self.obj(e, nested)
        elif k == 'ST':
            self.obj(v, nested)
        else:
            raise ValueError(kind)


with open(sys.argv[1]) as f:
    for tree in json.load(f):
        d = Digest()
        d.obj(tree, tree['class'])
        print('%016x' % d.h)
