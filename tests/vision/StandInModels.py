# Writes small stand-in models with the input and output names and shapes of the segmentation and
# face models, so that the whole path (pre-processing, inference, post-processing) runs in tests.
# Their outputs follow the brightness of the image: bright areas are the object, a bright blob is a
# face. Usage: StandInModels.py OUT_DIR [unsupported]
import sys
import numpy as np
import onnx
from onnx import helper, numpy_helper, TensorProto

OPSET = 11
F = TensorProto.FLOAT
I32 = TensorProto.INT32


class Graph:
    def __init__(self):
        self.nodes, self.inits, self.n = [], [], 0

    def const(self, array, dtype=np.float32):
        self.n += 1
        name = "c%d" % self.n
        self.inits.append(numpy_helper.from_array(np.asarray(array, dtype=dtype), name))
        return name

    def op(self, kind, inputs, out=None, **attrs):
        self.n += 1
        out = out or "t%d" % self.n
        self.nodes.append(helper.make_node(kind, inputs, [out], name="n%d" % self.n, **attrs))
        return out

    def conv(self, x, cin, cout, weight, bias, out=None):
        w = np.full((cout, cin, 1, 1), weight, np.float32) if np.isscalar(weight) else weight
        b = np.full((cout,), bias, np.float32) if np.isscalar(bias) else np.asarray(bias, np.float32)
        return self.op("Conv", [x, self.const(w), self.const(b)], out, kernel_shape=[1, 1])

    def pool(self, x, k, out=None):
        return self.op("AveragePool", [x], out, kernel_shape=[k, k], strides=[k, k])

    def reshape(self, x, shape, out=None):
        return self.op("Reshape", [x, self.const(shape, np.int64)], out)

    def save(self, path, inputs, outputs):
        # OpenCV cannot feed a graph input that no node reads: such inputs get a sink output.
        used = {i for n in self.nodes for i in n.input}
        outputs = list(outputs)
        for name, kind, shape in inputs:
            if name not in used:
                x = self.op("Cast", [name], to=F) if kind != F else name
                outputs.append((self.op("Mul", [x, self.const([1.0])], name + "_sink"), shape))
        g = helper.make_graph(self.nodes, "standin",
                              [helper.make_tensor_value_info(n, t, s) for n, t, s in inputs],
                              [helper.make_tensor_value_info(n, F, s) for n, s in outputs], self.inits)
        m = helper.make_model(g, opset_imports=[helper.make_opsetid("", OPSET)])
        m.ir_version = 7
        onnx.save(m, path)


def image_encoder(path):
    g = Graph()
    p = g.pool("image", 16)  # 1x3x32x32
    for k in range(3):
        g.conv(p, 3, 256, 1.0 / 3.0, 0.0, "backbone_fpn_%d" % k)
    g.conv(p, 3, 256, 0.0, 0.1, "vision_pos_enc_2")
    g.save(path, [("image", F, [1, 3, 512, 512])],
           [("backbone_fpn_%d" % k, [1, 256, 32, 32]) for k in range(3)] + [("vision_pos_enc_2", [1, 256, 32, 32])])


def prompt_encoder(path):
    g = Graph()
    g.op("MatMul", ["point_coords", g.const(np.full((2, 256), 0.001))], "sparse_embeddings")
    m = g.pool(g.reshape("mask_input", [1, 1, 128, 128]), 4)
    g.conv(m, 1, 256, 1.0, 0.0, "dense_embeddings")
    g.conv(m, 1, 256, 0.0, 0.05, "dense_pe")
    g.save(path, [("point_coords", F, [1, "n", 2]), ("point_labels", I32, [1, "n"]), ("mask_input", F, [1, 128, 128]),
                  ("has_mask_input", I32, [1])],
           [("dense_pe", [1, 256, 32, 32]), ("sparse_embeddings", [1, "n", 256]), ("dense_embeddings", [1, 256, 32, 32])])


def mask_decoder(path):
    g = Graph()
    low = g.conv("image_embeddings", 256, 4, 10.0 / 256.0, 0.0)
    g.op("Resize", [low, g.const([]), g.const([1, 1, 4, 4])], "masks", mode="linear",
         coordinate_transformation_mode="half_pixel")
    s = [1, 256, 32, 32]
    g.save(path, [("image_embeddings", F, s), ("image_pe", F, s), ("sparse_prompt_embeddings", F, [1, "n", 256]),
                  ("dense_prompt_embeddings", F, s), ("high_res_feats_0", F, s), ("high_res_feats_1", F, s)],
           [("masks", [1, 4, 128, 128])])


def memory_encoder(path):
    g = Graph()
    g.conv("pix_feat", 256, 64, 1.0 / 256.0, 0.0, "vision_features")
    g.conv(g.pool("masks", 16), 1, 64, 0.01, 0.0, "vision_pos_enc")
    g.save(path, [("pix_feat", F, [1, 256, 32, 32]), ("masks", F, [1, 1, 512, 512])],
           [("vision_features", [1, 64, 32, 32]), ("vision_pos_enc", [1, 64, 32, 32])])


def memory_attention(path):
    g = Graph()
    g.op("Mul", ["curr", g.const([1.0])], "pix_feat")
    g.save(path, [("curr", F, [1024, 1, 256]), ("memory", F, [1024, 1, 64]), ("obj_ptr", F, [4, 1, 64]),
                  ("curr_pos", F, [1024, 1, 256]), ("memory_pos", F, [1024, 1, 64]), ("obj_ptr_pos", F, [4, 1, 64])],
           [("pix_feat", [1024, 1, 256])])


def mlp(path):
    g = Graph()
    g.op("Mul", ["x", g.const([1.0])], "y")
    g.save(path, [("x", F, [1, 256])], [("y", [1, 256])])


def to_nchw(g, x):
    return g.op("Transpose", [x], perm=[0, 3, 1, 2])


def anchors_out(g, features, per_cell, cells, score_w, score_b, box_bias, score_name, box_name):
    scores = g.conv(features, 1, per_cell, score_w, score_b)
    g.reshape(g.op("Transpose", [scores], perm=[0, 2, 3, 1]), [1, cells * cells * per_cell, 1], score_name)
    boxes = g.conv(features, 1, per_cell * 16, 0.0, np.tile(box_bias, per_cell))
    g.reshape(g.op("Transpose", [boxes], perm=[0, 2, 3, 1]), [1, cells * cells * per_cell, 16], box_name)


def face_detector(path):
    # Input in -1..1; a cell of 16 x 16 input pixels scores 10 x its mean brightness.
    g = Graph()
    bright = g.conv(to_nchw(g, "input"), 3, 1, 1.0 / 3.0, 0.0)
    # Box: no centre offset, 48 x 48 pixels; key points (right eye, left eye, nose, mouth, right
    # ear, left ear) around the centre, the nose 8 pixels above the mouth.
    box = np.array([0, 0, 48, 48, -10, -10, 10, -10, 0, -4, 0, 8, -20, -4, 20, -4], np.float32)
    anchors_out(g, g.pool(bright, 16), 2, 16, 10.0, 0.0, box, "Identity", "Identity_2")
    anchors_out(g, g.pool(bright, 32), 6, 8, 0.0, -10.0, box, "Identity_1", "Identity_3")
    g.save(path, [("input", F, [1, 256, 256, 3])],
           [("Identity", [1, 512, 1]), ("Identity_1", [1, 384, 1]), ("Identity_2", [1, 512, 16]),
            ("Identity_3", [1, 384, 16])])


def landmarks():
    # 468 points on a grid over the middle of the crop (pixels of a 256 crop, y down); point 168
    # (between the eyes) above point 13 (the upper lip).
    pts = np.zeros((468, 3), np.float32)
    for i in range(468):
        pts[i] = [72 + (i % 22) * 112 / 21, 72 + (i // 22) * 112 / 21, 0]
    pts[168] = [128, 96, 0]
    pts[13] = [128, 160, 0]
    return pts.reshape(-1)


def face_landmarks(path):
    g = Graph()
    avg = g.op("GlobalAveragePool", [to_nchw(g, "input_1")])
    g.reshape(g.conv(avg, 3, 1404, 0.0, landmarks()), [1, 1404], "Identity")
    g.reshape(g.conv(avg, 3, 1, 0.0, 5.0), [1, 1], "Identity_1")
    g.save(path, [("input_1", F, [1, 256, 256, 3])], [("Identity", [1, 1404]), ("Identity_1", [1, 1])])


def iris(path):
    g = Graph()
    avg = g.op("GlobalAveragePool", ["input_1"])
    contour = np.array([[8 + (i % 12) * 4, 24 + (i // 12) * 4, 0] for i in range(71)], np.float32).reshape(-1)
    g.reshape(g.conv(avg, 3, 213, 0.0, contour), [1, 213], "output_eyes_contours_and_brows")
    g.reshape(g.conv(avg, 3, 15, 0.0, np.tile([32, 32, 0], 5)), [1, 15], "output_iris")
    g.save(path, [("input_1", F, [1, 3, 64, 64])], [("output_eyes_contours_and_brows", [1, 213]), ("output_iris", [1, 15])])


def unsupported(out):
    # Operators the runtime cannot run: one it refuses, one it would run wrongly.
    g = Graph()
    g.op("Gelu", ["x"], "y")
    graph = helper.make_graph(g.nodes, "gelu", [helper.make_tensor_value_info("x", F, [1, 4])],
                              [helper.make_tensor_value_info("y", F, [1, 4])])
    m = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 20)])
    m.ir_version = 9
    onnx.save(m, out + "/gelu_model.onnx")
    g = Graph()
    a = helper.make_node("Split", ["x", g.const([1, 3], np.int64)], ["a", "b"], name="split", axis=1)
    graph = helper.make_graph([a], "split", [helper.make_tensor_value_info("x", F, [1, 4])],
                              [helper.make_tensor_value_info("a", F, [1, 1]), helper.make_tensor_value_info("b", F, [1, 3])],
                              g.inits)
    m = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    m.ir_version = 7
    onnx.save(m, out + "/split_model.onnx")


if __name__ == "__main__":
    import os
    out = sys.argv[1]
    if len(sys.argv) > 2 and sys.argv[2] == "unsupported":
        unsupported(out)
        sys.exit(0)
    os.makedirs(out + "/SAM2", exist_ok=True)
    os.makedirs(out + "/FaceDIY", exist_ok=True)
    image_encoder(out + "/SAM2/image_encoder_v1.onnx")
    prompt_encoder(out + "/SAM2/prompt_encoder_v1.onnx")
    mask_decoder(out + "/SAM2/mask_decoder_v1.onnx")
    memory_encoder(out + "/SAM2/memory_encoder_v1.onnx")
    memory_attention(out + "/SAM2/memory_attention_v1.onnx")
    mlp(out + "/SAM2/mlp_v1.onnx")
    face_detector(out + "/FaceDIY/face_detection_256_v1.onnx")
    face_landmarks(out + "/FaceDIY/face_landmarks_detector_v1.onnx")
    iris(out + "/FaceDIY/iris_landmark_v1.onnx")
